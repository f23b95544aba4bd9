// The three programs on a real X server, driven with real clicks and keys: the whole exchange
// between the host window and the movie, checked on screenshots and on the message boxes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

#include "tests/component/slow_script_movie.h"
#include "tests/e2e/desktop.h"

namespace {

using e2e::Geometry;

const QString mainTitle = "Flash Sample :: Zarvelle";
const QString sampleMessage = "Flash Sample :: Zarvelle Inc.";

QString program(const QString& variant)
{
    return QString(MOVIEHOST_BINARY_DIR) + "/bin/moviehost-" + variant;
}

QString builtMovie()
{
    return QString(MOVIEHOST_BINARY_DIR) + "/resources/movie/xxx.swf";
}

// Where the movie's stage lies in the main window's client area.
struct StageMapping {
    double left, top, scaleX, scaleY;
};
// 860 by 531 player at 1, 1: "ShowAll" keeps the aspect and centres the stage across.
const StageMapping showAll{1 + (860 - 550 * 531.0 / 400) / 2, 1, 531.0 / 400, 531.0 / 400};
// 840 by 447 player at 1, 1: "ExactFit" stretches the stage both ways.
const StageMapping exactFit{1, 1, 840.0 / 550, 447.0 / 400};
// The same player showing a movie that asks not to be scaled and sets no alignment: the stage
// sits unscaled in the middle.
const StageMapping noScale{1 + (860 - 550) / 2.0, 1 + (531 - 400) / 2.0, 1, 1};

struct Area {
    double x, y, width, height; // stage pixels
};

// The text of each text input (inside its border), the other components' faces.
const Area usernameText{103.8, 169.35, 96, 20};
const Area passwordText{103.8, 216.35, 96, 20};
const Area usernameBorder{99.8, 165.35, 106, 28};
const Area submitFace{100.15, 274.9, 100, 22};
const Area focusLabel{18, 45.9, 480, 22};
const Area captionText{100.8, 105.9, 144, 22};
const Area radioSingleDot{287.7, 246.9, 4, 4};
const Area radioMultipleDot{287.7, 267.9, 4, 4};
const Area arrowAtUsername{80, 144, 20, 20}; // up and left of the field's corner

Area listRow(int row)
{
    return {281.75, 126.95 + 2 + 20 * row, 150, 16};
}

bool near(QRgb pixel, int r, int g, int b, int tolerance)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
           std::abs(qBlue(pixel) - b) <= tolerance;
}
int luminance(QRgb pixel)
{
    return (qRed(pixel) * 30 + qGreen(pixel) * 59 + qBlue(pixel) * 11) / 100;
}

class Window {
public:
    Window(const QString& id, StageMapping stage) : m_id(id), m_stage(stage)
    {
        m_geometry = e2e::windowGeometry(id);
    }

    const Geometry& geometry() const { return m_geometry; }

    void clickClient(int x, int y, int button = 1) const
    {
        e2e::click(m_geometry.x + x, m_geometry.y + y, button);
    }
    void clickStage(double x, double y) const
    {
        e2e::click(screenX(x), screenY(y));
    }
    int screenX(double stageX) const
    {
        return m_geometry.x + int(std::lround(m_stage.left + stageX * m_stage.scaleX));
    }
    int screenY(double stageY) const
    {
        return m_geometry.y + int(std::lround(m_stage.top + stageY * m_stage.scaleY));
    }

    // Pixels of a stage area on `shot` that pass `test`.
    int count(const QImage& shot, const Area& area, const std::function<bool(QRgb)>& test) const
    {
        int found = 0;
        for (int y = screenY(area.y); y <= screenY(area.y + area.height); ++y)
            for (int x = screenX(area.x); x <= screenX(area.x + area.width); ++x)
                if (shot.valid(x, y) && test(shot.pixel(x, y))) ++found;
        return found;
    }
    int darkest(const QImage& shot, const Area& area) const
    {
        int least = 255;
        count(shot, area, [&](QRgb p) { least = std::min(least, luminance(p)); return false; });
        return least;
    }
    QImage crop(const QImage& shot, const Area& area) const
    {
        return shot.copy(screenX(area.x), screenY(area.y), int(area.width * m_stage.scaleX),
                         int(area.height * m_stage.scaleY));
    }

private:
    QString m_id;
    StageMapping m_stage;
    Geometry m_geometry;
};

const auto isText = [](QRgb p) { return luminance(p) < 0x60; };
const auto isBorder = [](QRgb p) { return near(p, 0x91, 0x99, 0x99, 12); };
const auto isFrameColour = [](QRgb p) { return near(p, 0xC4, 0xCC, 0xCC, 4); };
const auto isSelectedRow = [](QRgb p) { return near(p, 0xB8, 0xD8, 0xF0, 6); };

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qgetenv("DISPLAY").isEmpty()) GTEST_SKIP() << "needs an X server (DISPLAY)";
        ASSERT_TRUE(QFile::exists(builtMovie()));
        ASSERT_TRUE(folder.isValid());
    }

    // Starts a program in the test's own folder and waits for its main window.
    std::unique_ptr<e2e::Program> start(const QString& variant)
    {
        auto started = std::make_unique<e2e::Program>(program(variant), folder.path());
        return started;
    }

    Window mainWindow(e2e::Program& running, StageMapping stage)
    {
        const auto id = running.waitForWindow(mainTitle);
        EXPECT_TRUE(id) << running.standardError().toStdString();
        e2e::settle(1500); // the first frames and the focus tracker
        return Window(id.value_or(QString()), stage);
    }

    // The one message box open now: its text (copied with ctrl+c), then closes it with Enter.
    QString dismissMessageBox(e2e::Program& running, const QString& title)
    {
        const auto box = running.waitForWindow(title, 10000);
        if (!box) return "<no message box>";
        EXPECT_EQ(running.windowsTitled(title).size(), 1);
        e2e::focusWindow(*box);
        e2e::clearClipboard();
        e2e::pressKeys("ctrl+c");
        const QString text = e2e::clipboardText();
        e2e::pressKeys("Return");
        EXPECT_TRUE(running.waitForNoWindow(title));
        return text;
    }

    QTemporaryDir folder;
};

TEST_F(EndToEnd, EmbeddedShowsTheWholeFormAtStart)
{
    auto running = start("embedded");
    const Window window = mainWindow(*running, showAll);
    const QImage shot = e2e::screenshot();

    EXPECT_GT(window.count(shot, {0, 0, 550, 2}, isFrameColour), 100) << "the stage's frame";
    EXPECT_GT(window.count(shot, captionText, isText), 20) << "the caption";
    EXPECT_GT(window.count(shot, usernameBorder, isBorder), 100) << "the first-name input";
    EXPECT_EQ(window.count(shot, usernameText, isText), 0) << "empty at start";
    EXPECT_GT(window.count(shot, submitFace, isText), 10) << "Submit";
    for (int row = 0; row < 5; ++row)
        EXPECT_GT(window.count(shot, listRow(row), isText), 5) << "colour row " << row;
    EXPECT_GT(window.count(shot, radioSingleDot, isText), 0) << "Single Selection chosen";
    EXPECT_EQ(window.count(shot, radioMultipleDot, isText), 0) << "Multiple Selection not";
    EXPECT_GT(window.count(shot, focusLabel, isText), 40) << "There is no object in focus.";
    EXPECT_EQ(window.count(shot, arrowAtUsername, [](QRgb p) { return luminance(p) < 0xD0; }), 0);
}

TEST_F(EndToEnd, HostButtonsWriteHideFadeAndShowTheInputs)
{
    auto running = start("embedded");
    const Window window = mainWindow(*running, showAll);
    const int buttonRow = 533 + 24 + 12;

    window.clickClient(24 + 37, buttonRow); // Set values
    QImage shot = e2e::screenshot();
    EXPECT_GT(window.count(shot, usernameText, isText), 30) << "zarvelle";
    EXPECT_GT(window.count(shot, passwordText, isText), 30) << "eight asterisks";
    EXPECT_NE(window.crop(shot, usernameText), window.crop(shot, passwordText))
        << "the last name is masked";
    const QImage shownPassword = window.crop(shot, passwordText);

    window.clickClient(144 + 41, buttonRow); // Hide TextBoxs
    shot = e2e::screenshot();
    EXPECT_EQ(window.count(shot, usernameBorder, isBorder), 0);
    EXPECT_EQ(window.count(shot, usernameText, isText), 0);
    EXPECT_EQ(window.count(shot, passwordText, isText), 0);

    window.clickClient(392 + 40, buttonRow); // Change Alpha, while hidden
    shot = e2e::screenshot();
    EXPECT_EQ(window.count(shot, usernameBorder, isBorder), 0) << "still hidden";

    window.clickClient(264 + 41, buttonRow); // Show TextBoxs: back at half opacity
    shot = e2e::screenshot();
    const int darkest = window.darkest(shot, passwordText);
    EXPECT_GT(darkest, 0x60) << "half opacity";
    EXPECT_LT(darkest, 0xC8) << "the text is still there";
    EXPECT_LT(window.darkest(shot, usernameText), 0xC8);
    EXPECT_NE(window.crop(shot, passwordText), shownPassword);
}

TEST_F(EndToEnd, SubmitOpensTheSampleBoxOncePerClick)
{
    auto running = start("embedded");
    const Window window = mainWindow(*running, showAll);

    window.clickStage(150, 286); // empty inputs
    EXPECT_TRUE(dismissMessageBox(*running, "moviehost-embedded").contains(sampleMessage));

    window.clickClient(24 + 37, 533 + 24 + 12); // Set values: the inputs hold text now
    window.clickStage(150, 286);
    EXPECT_TRUE(dismissMessageBox(*running, "moviehost-embedded").contains(sampleMessage));
    e2e::settle(500);
    EXPECT_TRUE(running->windowsTitled("moviehost-embedded").isEmpty()) << "one box per click";
}

TEST_F(EndToEnd, TypingTabbingAndTheFocusDisplay)
{
    auto running = start("embedded");
    const Window window = mainWindow(*running, showAll);
    const QImage before = e2e::screenshot();

    window.clickStage(450, 360); // the player takes the keyboard, nothing in the movie does
    e2e::pressKeys("Tab");
    e2e::settle(500);
    const QImage focused = e2e::screenshot();
    EXPECT_NE(window.crop(focused, focusLabel), window.crop(before, focusLabel))
        << "the display names _level0.usernameInput.label";
    EXPECT_GT(window.count(focused, arrowAtUsername, [](QRgb p) { return luminance(p) < 0xD0; }), 10)
        << "the arrow points at the first-name input";

    e2e::typeText("Ann");
    EXPECT_GT(window.count(e2e::screenshot(), usernameText, isText), 15);
}

TEST_F(EndToEnd, TheRadioButtonsSwitchTheListBetweenOneAndSeveralColours)
{
    auto running = start("embedded");
    const Window window = mainWindow(*running, showAll);
    auto selectedRows = [&] {
        const QImage shot = e2e::screenshot();
        int rows = 0;
        for (int row = 0; row < 5; ++row)
            if (window.count(shot, listRow(row), isSelectedRow) > 50) ++rows;
        return rows;
    };
    auto controlClickRow = [&](int row) {
        e2e::holdKey("ctrl", true);
        window.clickStage(360, listRow(row).y + 8);
        e2e::holdKey("ctrl", false);
    };

    window.clickStage(289.7, 269.9); // Multiple Selection
    window.clickStage(360, listRow(0).y + 8);
    controlClickRow(2);
    EXPECT_EQ(selectedRows(), 2);

    window.clickStage(289.7, 248.9); // Single Selection
    EXPECT_EQ(selectedRows(), 1);
    controlClickRow(3);
    EXPECT_EQ(selectedRows(), 1);
}

TEST_F(EndToEnd, ARightButtonPressOnThePlayerOpensNoMenu)
{
    auto running = start("embedded");
    const Window window = mainWindow(*running, showAll);
    const QString windows = e2e::runTool(
        "xdotool", {"search", "--onlyvisible", "--pid", QString::number(running->pid())});
    window.clickStage(450, 360);
    window.clickStage(150, 180);
    e2e::pressButton(window.screenX(450), window.screenY(360), 3);
    e2e::releaseButton(3);
    e2e::settle(500);
    EXPECT_EQ(e2e::runTool("xdotool",
                           {"search", "--onlyvisible", "--pid", QString::number(running->pid())}),
              windows);
}

TEST_F(EndToEnd, FileShowsTheMovieOfItsFolderAndThePlayerWidthOverTheShownWindow)
{
    ASSERT_TRUE(QFile::copy(builtMovie(), folder.filePath("xxx.swf")));
    auto running = start("file");
    // The width box comes with the main window already on the screen, never alone before it.
    ASSERT_TRUE(running->waitForWindow("moviehost-file", 20000));
    EXPECT_EQ(running->mapStates(mainTitle).join(","), "IsViewable");
    EXPECT_EQ(dismissMessageBox(*running, "moviehost-file").contains("860"), true);
    const Window window = mainWindow(*running, showAll);
    EXPECT_GT(window.count(e2e::screenshot(), {0, 0, 550, 2}, isFrameColour), 100);
}

// A movie whose first frame never ends, with a one-second limit: the player asks over the main
// window; Yes stops the script, and the movie and the host's buttons go on working.
TEST_F(EndToEnd, FileAsksAboutAnEndlessScriptAndGoesOnAfterYes)
{
    {
        const std::vector<std::uint8_t> movie =
            slowScriptMovie("while (true) { }", 1, "usernameInput");
        QFile file(folder.filePath("xxx.swf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(movie.data()), qint64(movie.size())),
                  qint64(movie.size()));
    }
    auto running = start("file");
    const QString question = "Moviehost Player";
    const auto box = running->waitForWindow(question, 30000);
    ASSERT_TRUE(box) << running->standardError().toStdString();
    const auto main = running->waitForWindow(mainTitle);
    ASSERT_TRUE(main);
    // Qt centres a box over the window it belongs to.
    const Geometry boxAt = e2e::windowGeometry(*box), mainAt = e2e::windowGeometry(*main);
    EXPECT_NEAR(boxAt.x + boxAt.width / 2, mainAt.x + mainAt.width / 2, 40);
    EXPECT_NEAR(boxAt.y + boxAt.height / 2, mainAt.y + mainAt.height / 2, 40);
    // The width box comes while the question is open (the window is shown meanwhile) and, opened
    // last, takes the keys first; should it come first, the question does.
    const auto answer = [&](const QString& title) {
        const auto id = running->waitForWindow(title, 10000);
        if (!id) return false;
        e2e::focusWindow(*id);
        e2e::pressKeys("Return"); // the question's default is Yes
        return running->waitForNoWindow(title, 3000);
    };
    ASSERT_TRUE(running->waitForWindow("moviehost-file", 10000));
    if (answer("moviehost-file")) {
        EXPECT_TRUE(answer(question));
    } else {
        ASSERT_TRUE(answer(question));
        EXPECT_TRUE(answer("moviehost-file"));
    }

    const Window window = mainWindow(*running, showAll);
    EXPECT_TRUE(running->windowsTitled(question).isEmpty()) << "asked once: the script is over";
    const auto isRed = [](QRgb p) { return near(p, 255, 0, 0, 16); };
    const Area clip{10, 10, 530, 180};
    EXPECT_GT(window.count(e2e::screenshot(), clip, isRed), 50000) << "the frame's clip shows";
    const int buttonRow = 533 + 24 + 12;
    window.clickClient(144 + 41, buttonRow); // Hide TextBoxs: the clip is _level0.usernameInput
    e2e::settle(500);
    EXPECT_EQ(window.count(e2e::screenshot(), clip, isRed), 0);
    window.clickClient(264 + 41, buttonRow); // Show TextBoxs
    e2e::settle(500);
    EXPECT_GT(window.count(e2e::screenshot(), clip, isRed), 50000);
    EXPECT_TRUE(running->running());
}

TEST_F(EndToEnd, FileWithoutTheMovieShowsAnEmptyPlayerAndNoError)
{
    auto running = start("file");
    EXPECT_TRUE(dismissMessageBox(*running, "moviehost-file").contains("860"));
    const Window window = mainWindow(*running, showAll);
    e2e::settle(1000);
    EXPECT_TRUE(running->windowsTitled("moviehost-file").isEmpty()) << "no error box";
    const QImage shot = e2e::screenshot();
    EXPECT_EQ(window.count(shot, {0, 0, 550, 2}, isFrameColour), 0) << "no stage";
    // The player draws nothing of its own, so the panel's caption underneath shows.
    int captionPixels = 0;
    for (int y = -8; y <= 8; ++y)
        for (int x = -30; x <= 30; ++x)
            if (isText(shot.pixel(window.geometry().x + 431 + x, window.geometry().y + 266 + y)))
                ++captionPixels;
    EXPECT_GT(captionPixels, 10) << "Panel1";
}

TEST_F(EndToEnd, FocusHasAFifthButtonAndStretchesTheStageOverThePlayer)
{
    auto running = start("focus");
    const Window window = mainWindow(*running, exactFit);
    EXPECT_EQ(window.geometry().width, 842);
    EXPECT_EQ(window.geometry().height, 522);
    const QImage shot = e2e::screenshot();
    // The stage's frame runs along all four edges of the player area.
    EXPECT_GT(window.count(shot, {0, 0, 550, 0.5}, isFrameColour), 600);
    EXPECT_GT(window.count(shot, {0, 0, 0.5, 400}, isFrameColour), 300);
    EXPECT_GT(window.count(shot, {549.3, 0, 0.5, 400}, isFrameColour), 300);

    const QString windows = e2e::runTool(
        "xdotool", {"search", "--onlyvisible", "--pid", QString::number(running->pid())});
    const QImage before = e2e::screenshot().copy(window.geometry().x, window.geometry().y, 842, 449);
    window.clickClient(543 + 37, 449 + 21 + 12); // Button5
    e2e::settle(500);
    EXPECT_EQ(e2e::runTool("xdotool",
                           {"search", "--onlyvisible", "--pid", QString::number(running->pid())}),
              windows);
    EXPECT_EQ(e2e::screenshot().copy(window.geometry().x, window.geometry().y, 842, 449), before)
        << "Button5 changes nothing";
}

// A movie nobody here wrote: an AsWing demo (read in place from the shared code folder),
// compiled from a one-line starter and shown by the file program as its movie. Its text field
// takes a click and typing, and its combo box opens its list on a click.
TEST_F(EndToEnd, FileRunsAnAswingDemoThatAnswersClicksAndTyping)
{
    const QString aswing = QString(MOVIEHOST_SHARED_DIR) + "/conformance/as2-code/aswing";
    ASSERT_TRUE(QDir(aswing).exists());
    QFile starter(folder.filePath("starter.as"));
    ASSERT_TRUE(starter.open(QIODevice::WriteOnly));
    starter.write("import test.ComboBoxTest;\ntest.ComboBoxTest.main();\n");
    starter.close();
    QProcess compiler;
    compiler.setProcessChannelMode(QProcess::MergedChannels);
    compiler.start(QString(MOVIEHOST_BINARY_DIR) + "/bin/ascompile",
                   {"--movie", "-I", aswing + "/src", "-I", aswing + "/tst", "-o",
                    folder.filePath("xxx.swf"), starter.fileName()});
    ASSERT_TRUE(compiler.waitForFinished(120000));
    ASSERT_EQ(compiler.exitCode(), 0) << compiler.readAll().toStdString();

    auto running = start("file");
    EXPECT_TRUE(dismissMessageBox(*running, "moviehost-file").contains("860"));
    const Window window = mainWindow(*running, noScale); // the demo sets Stage.scaleMode
    e2e::settle(1500); // the demo lays out and paints on its first frames

    // The demo's window (at 50, 50 on the stage) shows its face grey under the combo boxes.
    const auto isFace = [](QRgb p) { return near(p, 204, 204, 204, 4); };
    const Area belowCombos{70, 150, 300, 100};
    const QImage before = e2e::screenshot();
    ASSERT_GT(window.count(before, belowCombos, isFace), 20000) << "the demo's window";

    const Area fieldText{66, 121, 105, 13};
    EXPECT_EQ(window.count(before, fieldText, isText), 0) << "the field starts empty";
    window.clickStage(120, 128);
    e2e::settle(300);
    e2e::typeText("hello");
    e2e::settle(800);
    const QImage typed = e2e::screenshot();
    EXPECT_GT(window.count(typed, fieldText, isText), 15) << "the typed text shows";

    // The first combo's arrow button opens its list over the face below it.
    window.clickStage(252, 97);
    e2e::settle(1000);
    const QImage opened = e2e::screenshot();
    EXPECT_LT(window.count(opened, {70, 110, 150, 60}, isFace),
              window.count(typed, {70, 110, 150, 60}, isFace) - 1000)
        << "the list covers the face";
}

} // namespace
