// The three real programs under a real X server, with no player component registered: each shows
// exactly one error box "Class not registered." with the stop icon, titled with its own title,
// never shows its main window, and exits with code 0 once the box is dismissed.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Runs a helper program (xdotool, xclip, import) and returns its standard output.
QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    if (exitCode) *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList visibleWindowsNamed(const QString& pattern) {
    const QString found =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), pattern});
    return found.isEmpty() ? QStringList() : found.split(QLatin1Char('\n'));
}

// Counts strongly red pixels: the stop icon is a red disc; a plain box has none.
int redPixels(const QString& windowId, const QString& folder) {
    const QString shot = folder + QStringLiteral("/box.png");
    run(QStringLiteral("import"), {QStringLiteral("-window"), windowId, shot});
    const QImage image(shot);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 150 && colour.green() < 90 && colour.blue() < 90) ++red;
        }
    return red;
}

// One program's run; the three run one after the other so that their keystrokes never meet.
void expectOneStopBoxAndExitZero(const QString& program) {
    QTemporaryDir registry;
    QTemporaryDir scratch;
    ASSERT_TRUE(registry.isValid() && scratch.isValid());

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MOVIEHOST_REGISTRY"), registry.path());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    host.setProcessEnvironment(environment);
    host.setWorkingDirectory(scratch.path());
    // Arguments the toolkit would act on, were they passed to it: they must change nothing.
    host.start(
        QStringLiteral(MOVIEHOST_BINARY_DIR "/bin/") + program,
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse")});
    ASSERT_TRUE(host.waitForStarted(10000));

    const QString titlePattern = QLatin1Char('^') + program + QLatin1Char('$');
    QStringList boxes;
    for (int attempt = 0; attempt < 100 && boxes.isEmpty(); ++attempt) {
        QThread::msleep(200);
        boxes = visibleWindowsNamed(titlePattern);
    }
    ASSERT_EQ(boxes.size(), 1) << "no error box titled " << program.toStdString();
    QThread::msleep(300); // let it paint
    EXPECT_TRUE(visibleWindowsNamed(QStringLiteral("Flash Sample")).isEmpty());
    EXPECT_GT(redPixels(boxes[0], scratch.path()), 20) << "no stop icon";

    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), boxes[0]});
    run(QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+c")});
    QThread::msleep(300);
    const QString copied =
        run(QStringLiteral("xclip"),
            {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    const QStringList lines = copied.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(program)) << copied.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Class not registered."))) << copied.toStdString();

    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(host.waitForFinished(15000)) << "still running after the box was dismissed";
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
    EXPECT_TRUE(visibleWindowsNamed(titlePattern).isEmpty());
}

} // namespace

TEST(HostE2e, EachProgramWithoutPlayerShowsOneStopBoxAndExitsWithZero) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (scripts/test runs one)";
    for (const char* program : {"moviehost-file", "moviehost-embedded", "moviehost-focus"}) {
        SCOPED_TRACE(program);
        expectOneStopBoxAndExitZero(QString::fromLatin1(program));
    }
}
