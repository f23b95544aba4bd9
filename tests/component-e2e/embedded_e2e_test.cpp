// moviehost-embedded with the real player component, driven like a user: xdotool clicks and
// keys, ImageMagick screenshots. Needs an X server (DISPLAY); scripts/test provides one.

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Runs a helper program and returns its standard output (empty on failure).
QByteArray run(const QString& program, const QStringList& arguments, int timeoutMs = 10000) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}

QStringList visibleWindowsOf(qint64 pid) {
    QString out = QString::fromLocal8Bit(
        run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)}));
    return out.split('\n', Qt::SkipEmptyParts);
}

QImage screenshot(const QString& window) {
    QByteArray png = run("import", {"-window", window, "png:-"});
    return QImage::fromData(png, "PNG");
}

class ControlEmbeddedE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run through scripts/test)";
        // The program finds the real component in the build tree's registry.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("MOVIEHOST_REGISTRY", MOVIEHOST_BINARY_DIR "/lib/moviehost/registry");
        m_program.setProcessEnvironment(environment);
        m_program.setProgram(EMBEDDED_PROGRAM);
        m_program.start();
        ASSERT_TRUE(m_program.waitForStarted(10000));
        // The main window, by its caption, once it is mapped.
        QByteArray found = run(
            "xdotool",
            {"search", "--sync", "--onlyvisible", "--name", "^Flash Sample :: Zarvelle$"}, 20000);
        m_window = QString::fromLocal8Bit(found).split('\n', Qt::SkipEmptyParts).value(0);
        ASSERT_FALSE(m_window.isEmpty()) << "the main window never appeared";
        QThread::msleep(700); // a few frames of the movie
    }
    void TearDown() override {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(5000)) m_program.kill();
            m_program.waitForFinished();
        }
    }

    // Clicks or presses inside the player, which fills the window's upper part.
    void clickPlayer(int button, int x = 700, int y = 450) {
        run("xdotool", {"mousemove", "--window", m_window, QString::number(x), QString::number(y),
                        "click", QString::number(button)});
        QThread::msleep(600);
    }

    QProcess m_program;
    QString m_window;
};

} // namespace

TEST_F(ControlEmbeddedE2E, ShowsTheMovieAndTheFilterKeepsThePlayersMenuShut) {
    QImage shot = screenshot(m_window);
    ASSERT_FALSE(shot.isNull());
    // The movie draws inside the player's area (the upper 531 rows); the host's panels are a
    // single flat colour, so a movie shows as many pixels of other colours there.
    QColor panel = shot.pixelColor(shot.width() - 3, shot.height() - 3);
    int differing = 0, total = 0;
    for (int y = 2; y < std::min(shot.height() - 80, 530); y += 4)
        for (int x = 2; x < std::min(shot.width() - 2, 860); x += 4, ++total)
            if (shot.pixelColor(x, y) != panel) ++differing;
    EXPECT_GT(differing, total / 20) << "the player's area looks empty";

    // A right click on the player: the host swallows the press, so no menu opens.
    QStringList before = visibleWindowsOf(m_program.processId());
    clickPlayer(3);
    EXPECT_EQ(visibleWindowsOf(m_program.processId()).size(), before.size())
        << "a menu opened despite the host's filter";

    // The other side: the menu key reaches the player, whose own menu then opens.
    clickPlayer(1);
    run("xdotool", {"key", "--window", m_window, "Menu"});
    QThread::msleep(600);
    EXPECT_GT(visibleWindowsOf(m_program.processId()).size(), before.size())
        << "the player's menu did not open from the keyboard";
    run("xdotool", {"key", "Escape"});
}
