// moviehost::PlayerWidget over the real component: a movie from bytes or a file, the readiness
// signals, the movie's commands, scripting by path, the settings as Qt properties, and a widget
// that stays usable (and says why) when the component cannot be found.

#include "controldata/player_settings_list.h"
#include "embed/player_widget.h"
#include "tests/component/qt_application.h"
#include "tests/component/sample_movie.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using moviehost::PlayerWidget;

namespace {

// The size is passed explicitly because a movie's bytes may contain zeros, which would otherwise
// end the array early. QByteArray copies what it is given, so the local bytes may go when the
// function returns.
QByteArray sampleBytes() {
    const auto bytes = sampleMovie();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Each test gets a fresh widget. An ASSERT that fails in SetUp keeps the test's body from running,
// so the tests use m_widget without checking it.
class Widget : public testing::Test {
protected:
    void SetUp() override {
        // Comes first because a QWidget can't be constructed before the application object exists.
        testApplication();
        ::setenv("MOVIEHOST_REGISTRY", MOVIEHOST_BINARY_DIR "/lib/moviehost/registry", 1);
        // The registry is looked up during construction, so the variable has to be set before this
        // line.
        m_widget = std::make_unique<PlayerWidget>();
        ASSERT_TRUE(m_widget->isPlayerAvailable()) << m_widget->errorString().toStdString();
        EXPECT_TRUE(m_widget->errorString().isEmpty());
        // With the widget as large as the stage, widget coordinates equal stage pixels:
        // shown({275, 100}) reads stage point 275, 100.
        m_widget->resize(550, 400); // the sample's stage
    }

    // Loads the sample's bytes and lets the event loop read them.
    void loadSample() {
        ASSERT_TRUE(m_widget->loadData(sampleBytes()));
        // A widget without a movie reports Complete as well, so this wait means something only
        // because loadData has already switched the state to Loading.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return m_widget->readyState() == PlayerWidget::Complete; }));
    }

    // Reads one pixel in widget coordinates. grab() renders the widget anew, so a change shows
    // without waiting for a paint event.
    QColor shown(QPoint at) { return m_widget->grab().toImage().pixelColor(at); }

    std::unique_ptr<PlayerWidget> m_widget;
};

TEST_F(Widget, BytesLoadOnTheEventLoopAnnouncingReadinessAndTheMoviesCommand) {
    // The spies are attached before loadData because the first signal is emitted inside that call.
    QSignalSpy ready(m_widget.get(), &PlayerWidget::readyStateChanged);
    QSignalSpy progress(m_widget.get(), &PlayerWidget::progress);
    QSignalSpy commands(m_widget.get(), &PlayerWidget::fsCommand);
    ASSERT_TRUE(m_widget->loadData(sampleBytes()));
    ASSERT_EQ(ready.size(), 1); // loading is announced at once; the movie is read later
    EXPECT_EQ(ready[0][0].toInt(), PlayerWidget::Loading);
    EXPECT_TRUE(commands.isEmpty());

    // Runs the event loop until Loading, Interactive and Complete have all been recorded; if one
    // stays away the wait times out and returns false.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 3; }));
    EXPECT_EQ(ready[1][0].toInt(), PlayerWidget::Interactive);
    EXPECT_EQ(ready[2][0].toInt(), PlayerWidget::Complete);
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress[0][0].toInt(), 100);
    ASSERT_EQ(commands.size(), 1); // the first frame's fscommand
    EXPECT_EQ(commands[0][0].toString(), QStringLiteral("ShowMsg"));
    EXPECT_EQ(commands[0][1].toString(), QStringLiteral("from the movie"));
    EXPECT_EQ(m_widget->totalFrames(), 2);
    EXPECT_EQ(m_widget->percentLoaded(), 100);
    EXPECT_EQ(m_widget->property("readyState").toInt(), PlayerWidget::Complete);
    EXPECT_TRUE(m_widget->movie().isEmpty()); // no file names what shows
}

TEST_F(Widget, FilesLoadByTheirFullPathAndWhatIsNotAFileIsRefused) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sample.swf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sampleBytes());
    // Closing flushes the buffered bytes, so the whole movie is on disk before the widget opens it
    // by path.
    file.close();

    EXPECT_FALSE(m_widget->loadFile(folder.filePath(QStringLiteral("missing.swf"))));
    // The folder exists, so this checks that being present is not enough: the path must name a
    // file.
    EXPECT_FALSE(m_widget->loadFile(folder.path()));
    EXPECT_EQ(m_widget->readyState(), PlayerWidget::Complete); // nothing was asked to load

    // The relative name has to be resolved inside loadFile, because the old directory is back
    // before the event loop runs. The result is kept in `loaded` and asserted only afterwards, so
    // a refused load doesn't leave the process in a folder that is about to be deleted.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const bool loaded = m_widget->loadFile(QStringLiteral("sample.swf"));
    ASSERT_TRUE(QDir::setCurrent(before));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(m_widget->movie(), QFileInfo(path).absoluteFilePath());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_widget->readyState() == PlayerWidget::Complete; }));
    EXPECT_EQ(m_widget->totalFrames(), 2);

    // Bytes replace the file, and the file's name with it.
    ASSERT_TRUE(m_widget->loadData(sampleBytes()));
    EXPECT_TRUE(m_widget->movie().isEmpty());
    EXPECT_EQ(m_widget->readyState(), PlayerWidget::Loading);
}

TEST_F(Widget, VariablesAndClipPropertiesByNumber) {
    // Starts as true so that the false expected below proves the call wrote to it.
    bool ok = true;
    EXPECT_FALSE(m_widget->setVariable(QStringLiteral("greeting"), QStringLiteral("x")));
    // A null string, not merely an empty one, marks a failed read; a variable may well hold empty
    // text.
    EXPECT_TRUE(m_widget->getVariable(QStringLiteral("greeting"), &ok).isNull());
    EXPECT_FALSE(ok); // no movie yet

    ASSERT_NO_FATAL_FAILURE(loadSample());
    EXPECT_EQ(m_widget->getVariable(QStringLiteral("_level0.greeting"), &ok), QStringLiteral("hi"));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(
        m_widget->setVariable(QStringLiteral("_level0.greeting"), QStringLiteral("zarvelle")));
    // The slash path names the same variable as _level0.greeting, so it must return the value just
    // written through the dot path.
    EXPECT_EQ(m_widget->getVariable(QStringLiteral("/:greeting")), QStringLiteral("zarvelle"));
    EXPECT_TRUE(m_widget->getVariable(QStringLiteral("_level0.nothing.here"), &ok).isNull());
    EXPECT_FALSE(ok);

    m_widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_widget.get()));
    EXPECT_EQ(shown({275, 100}), QColor(255, 0, 0));
    // 7 is _visible: the box goes, the movie's white background shows where it was.
    EXPECT_TRUE(m_widget->setProperty(QStringLiteral("_level0.box"), 7, QStringLiteral("0")));
    // Written as "0" but read back as "false": the answer is the property's boolean value as text,
    // not the text that was set.
    EXPECT_EQ(m_widget->getProperty(QStringLiteral("_level0.box"), 7, &ok),
              QStringLiteral("false"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(shown({275, 100}), QColor(255, 255, 255));
    // The box is still hidden here; its other properties can be written and read all the same.
    EXPECT_TRUE(m_widget->setProperty(QStringLiteral("_level0.box"), 6, QStringLiteral("50")));
    EXPECT_EQ(m_widget->getProperty(QStringLiteral("_level0.box"), 6), QStringLiteral("50"));
    EXPECT_FALSE(m_widget->setProperty(QStringLiteral("_level0.nothing"), 7, QStringLiteral("0")));
    EXPECT_TRUE(m_widget->getProperty(QStringLiteral("_level0.nothing"), 7, &ok).isNull());
    EXPECT_FALSE(ok);
}

TEST_F(Widget, FramesAreCalledWithoutMovingThePlayheadAndPlaybackIsDriven) {
    // An ASSERT inside a helper only leaves the helper; this wrapper makes the test stop as well.
    ASSERT_NO_FATAL_FAILURE(loadSample());
    // Stopped first, so that playback can't move the playhead and currentFrame can show that the
    // calls below left it alone.
    m_widget->stop();
    EXPECT_FALSE(m_widget->playing());
    EXPECT_TRUE(m_widget->callLabel(QStringLiteral("_level0"), QStringLiteral("count")));
    EXPECT_TRUE(m_widget->callFrame(QStringLiteral("/"), 1));
    // Frames count from 0, so with two frames 1 is the last valid number and 2 is refused.
    EXPECT_FALSE(m_widget->callFrame(QStringLiteral("_level0"), 2)); // no third frame
    EXPECT_FALSE(m_widget->callLabel(QStringLiteral("_level0"), QStringLiteral("nowhere")));
    // The two accepted calls are counted, the two refused ones are not.
    EXPECT_EQ(m_widget->getVariable(QStringLiteral("_level0.calls")), QStringLiteral("2"));
    EXPECT_EQ(m_widget->currentFrame(), 0);

    EXPECT_TRUE(m_widget->gotoFrame(1));
    EXPECT_EQ(m_widget->currentFrame(), 1);
    EXPECT_FALSE(m_widget->gotoFrame(2));
    m_widget->rewind();
    EXPECT_EQ(m_widget->currentFrame(), 0);
    m_widget->play();
    EXPECT_TRUE(m_widget->playing());
}

// One row per text and flag setting of the player's list: its property's name and kind.
struct SettingRow {
    const char* property;
    bool flag;
};
// The member's name is turned into a string and used as the Qt property's name, so the two must
// match exactly; the remaining arguments are ignored.
#define TEXT_ROW(Name, id, member, ...) {#member, false},
#define FLAG_ROW(Name, id, member, ...) {#member, true},
const SettingRow kSettings[] = {
    PLAYER_SETTINGS(TEXT_ROW, FLAG_ROW, PLAYER_SETTING_SKIP, PLAYER_SETTING_SKIP)};
#undef TEXT_ROW
#undef FLAG_ROW

TEST_F(Widget, EverySettingIsAQtPropertyOfThePlayer) {
    const QMetaObject* meta = m_widget->metaObject();
    // A distinct value into each, then all read back: a property wired to another setting shows.
    for (const SettingRow& row : kSettings) {
        SCOPED_TRACE(row.property);
        // An unknown name gives index -1 and with it an invalid property, which the next check
        // catches.
        const QMetaProperty property = meta->property(meta->indexOfProperty(row.property));
        ASSERT_TRUE(property.isValid());
        EXPECT_TRUE(property.isWritable());
        EXPECT_EQ(property.metaType(),
                  row.flag ? QMetaType::fromType<bool>() : QMetaType::fromType<QString>());
        // A text gets a value containing its own name, such as "set-wmode" for wmode. A flag has
        // only two values, so it gets the opposite of its current one.
        const QVariant value = row.flag ? QVariant(!m_widget->property(row.property).toBool())
                                        : QVariant(QStringLiteral("set-") + row.property);
        // This two-argument form is QObject's and sets a Qt property; the three-argument one
        // writes a clip's property in the movie. It returns false for a name that isn't a declared
        // property.
        EXPECT_TRUE(m_widget->setProperty(row.property, value));
    }
    for (const SettingRow& row : kSettings) {
        SCOPED_TRACE(row.property);
        if (!row.flag) {
            EXPECT_EQ(m_widget->property(row.property).toString(),
                      QStringLiteral("set-") + row.property);
        }
    }
    // The flags left their defaults (only a movie's playing state follows the movie).
    EXPECT_FALSE(m_widget->loop());
    // Each flag was flipped once, so false here means a default of true, and true a default of
    // false.
    EXPECT_FALSE(m_widget->menu());
    EXPECT_TRUE(m_widget->deviceFont());
    EXPECT_TRUE(m_widget->embedMovie());
    EXPECT_FALSE(m_widget->seamlessTabbing());
}

TEST_F(Widget, SettingsAndSizeReachTheView) {
    ASSERT_NO_FATAL_FAILURE(loadSample());
    m_widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_widget.get()));
    EXPECT_EQ(shown({275, 350}), QColor(255, 255, 255)); // the movie's own background
    ASSERT_TRUE(m_widget->setProperty("wmode", QStringLiteral("Transparent")));
    const QColor host = m_widget->palette().color(QPalette::Window);
    // If the palette's window colour were white too, the next check could not tell a transparent
    // movie from an opaque one.
    ASSERT_NE(host, QColor(255, 255, 255));
    EXPECT_EQ(shown({275, 350}), host);

    // Half the size: the whole stage is shown at half scale, the box over the top 100 rows.
    m_widget->resize(275, 200);
    QCoreApplication::processEvents();
    // At half scale, widget point 137, 50 is stage point 274, 100, inside the box; 137, 150 below
    // is stage point 274, 300, under it.
    EXPECT_EQ(shown({137, 50}), QColor(255, 0, 0));
    EXPECT_EQ(shown({137, 150}), host);
}

// Does not use the fixture, whose SetUp insists on an available component.
TEST(WidgetWithoutComponent, SaysWhyAndAnswersEveryCallEmpty) {
    testApplication();
    QTemporaryDir emptyRegistry;
    ::setenv("MOVIEHOST_REGISTRY", emptyRegistry.path().toLocal8Bit().constData(), 1);
    // Static because a message handler is a plain function pointer: the lambda can't capture, but
    // it can reach a static. Clearing it keeps a repeated run in the same process from counting
    // old warnings.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    // Constructed while both the handler and the empty registry are in place; both are undone
    // right after, so only messages from the constructor are collected.
    PlayerWidget widget;
    qInstallMessageHandler(previous);
    ::unsetenv("MOVIEHOST_REGISTRY");

    EXPECT_FALSE(widget.isPlayerAvailable());
    EXPECT_TRUE(widget.errorString().startsWith(QStringLiteral("no component registers ")))
        << widget.errorString().toStdString();
    EXPECT_TRUE(widget.errorString().contains(emptyRegistry.path()));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].endsWith(widget.errorString())) << warnings[0].toStdString();

    // These bytes load in the other tests, so the refusal comes from the absent component.
    EXPECT_FALSE(widget.loadData(sampleBytes()));
    EXPECT_FALSE(widget.setVariable(QStringLiteral("a"), QStringLiteral("b")));
    bool ok = true;
    EXPECT_TRUE(widget.getVariable(QStringLiteral("a"), &ok).isNull());
    EXPECT_FALSE(ok);
    // The setter may be called but nothing keeps the value, so the getter below still answers
    // empty.
    widget.setScale(QStringLiteral("NoBorder"));
    EXPECT_TRUE(widget.scale().isEmpty());
    widget.play();
    EXPECT_EQ(widget.totalFrames(), 0);
    // -1 sets "no movie" apart from the first frame, which is 0.
    EXPECT_EQ(widget.currentFrame(), -1);
}

} // namespace
