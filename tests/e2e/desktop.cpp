/*
 * Drives a program from outside as a user on an X11 desktop would, and looks at the results.
 * Program owns the child process and finds its windows by exact title; the free functions send
 * mouse and key input and read the screen and clipboard. Window queries and input go through
 * short-lived command-line tools, while pictures and clipboard text come from this process's own
 * Qt application, which must exist first. Input calls end with a pause that keeps Qt's events
 * running, giving the program time to react before the next step.
 */
#include "tests/e2e/desktop.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

namespace e2e {

// Returns the trimmed output, or an empty string on timeout, crash or non-zero exit. Callers
// cannot tell a failure from a tool that printed nothing.
QString runTool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        // Waits for the killed tool to end, so the QProcess is not destroyed while its child still
        // runs.
        tool.waitForFinished(1000);
        return {};
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

Program::Program(const QString& path, const QString& workingDirectory)
    : m_process(std::make_unique<QProcess>())
{
    m_process->setWorkingDirectory(workingDirectory);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(path, {});
    // The result is not kept: a program that failed to start shows up as running() being false.
    m_process->waitForStarted(10000);
}

// Asks politely first and kills after three seconds, so a hanging program cannot outlive its test.
Program::~Program()
{
    if (m_process->state() == QProcess::NotRunning) return;
    m_process->terminate();
    if (!m_process->waitForFinished(3000)) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

bool Program::running() const
{
    return m_process->state() == QProcess::Running;
}

qint64 Program::pid() const
{
    return m_process->processId();
}

QStringList Program::windowsTitled(const QString& title) const
{
    const QString found =
        runTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid()), "--name",
                            "^" + QRegularExpression::escape(title) + "$"});
    // xdotool's name search also matches the window class, which is the program's name: keep
    // only the windows whose title really is `title`.
    QStringList titled;
    // A window that closes between the search and this query yields an empty name and drops out of
    // the list.
    for (const QString& window : found.split('\n', Qt::SkipEmptyParts))
        if (runTool("xdotool", {"getwindowname", window}).trimmed() == title) titled << window;
    return titled;
}

// Unlike windowsTitled, the search includes windows that are not visible, so hidden ones can be
// examined.
QStringList Program::mapStates(const QString& title) const
{
    const QString found =
        runTool("xdotool", {"search", "--pid", QString::number(pid()), "--name",
                            "^" + QRegularExpression::escape(title) + "$"});
    QStringList states;
    for (const QString& window : found.split('\n', Qt::SkipEmptyParts)) {
        if (runTool("xdotool", {"getwindowname", window}).trimmed() != title) continue;
        const QRegularExpressionMatch state =
            QRegularExpression("Map State: (\\w+)").match(runTool("xwininfo", {"-id", window}));
        // A window whose state cannot be read still gets an entry, keeping one state per matching
        // window.
        states << (state.hasMatch() ? state.captured(1) : QStringLiteral("<unknown>"));
    }
    return states;
}

std::optional<QString> Program::waitForWindow(const QString& title, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    // Gives up early once the program has exited. The time is checked only between polls, so a
    // slow query can overrun the limit.
    while (clock.elapsed() < timeoutMs && running()) {
        const QStringList windows = windowsTitled(title);
        if (!windows.isEmpty()) return windows.first();
        settle(100);
    }
    return std::nullopt;
}

bool Program::waitForNoWindow(const QString& title, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (windowsTitled(title).isEmpty()) return true;
        settle(100);
    }
    return false;
}

QString Program::standardError()
{
    // Reading empties the buffer, so each call returns only what arrived since the previous one.
    return QString::fromLocal8Bit(m_process->readAllStandardError());
}

Geometry windowGeometry(const QString& window)
{
    Geometry g;
    for (const QString& line : runTool("xdotool", {"getwindowgeometry", "--shell", window}).split('\n')) {
        // Lines look like "WIDTH=640"; everything after the first equals sign is the value. If the
        // tool fails, no line matches and the fields keep their initial values.
        const QString value = line.section('=', 1);
        if (line.startsWith("X=")) g.x = value.toInt();
        if (line.startsWith("Y=")) g.y = value.toInt();
        if (line.startsWith("WIDTH=")) g.width = value.toInt();
        if (line.startsWith("HEIGHT=")) g.height = value.toInt();
    }
    return g;
}

void focusWindow(const QString& window)
{
    runTool("xdotool", {"windowfocus", "--sync", window});
    settle(100);
}

void click(int screenX, int screenY, int button)
{
    // Moving and clicking in one command, with --sync, makes the click wait until the pointer has
    // arrived.
    runTool("xdotool", {"mousemove", "--sync", QString::number(screenX), QString::number(screenY),
                        "click", QString::number(button)});
    settle(250);
}

// Leaves the button down until releaseButton is called, which allows drags with moves in between.
void pressButton(int screenX, int screenY, int button)
{
    runTool("xdotool", {"mousemove", "--sync", QString::number(screenX), QString::number(screenY),
                        "mousedown", QString::number(button)});
    settle(250);
}

void releaseButton(int button)
{
    runTool("xdotool", {"mouseup", QString::number(button)});
    settle(250);
}

void pressKeys(const QString& keys)
{
    // The argument is passed on as one key or chord, such as ctrl+a, not as text to be typed.
    runTool("xdotool", {"key", "--delay", "40", keys});
    settle(250);
}

void typeText(const QString& text)
{
    runTool("xdotool", {"type", "--delay", "40", text});
    settle(250);
}

void holdKey(const QString& key, bool down)
{
    runTool("xdotool", {down ? "keydown" : "keyup", key});
    settle(100);
}

QImage screenshot()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window 0 means the whole screen. The fixed 32-bit format gives callers one pixel layout
    // whatever the screen's depth; without a screen the image is null.
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

QString clipboardText()
{
    // Lets pending events in first, so a copy just made by the other program is noticed before
    // reading.
    settle(200);
    return QGuiApplication::clipboard()->text();
}

void clearClipboard()
{
    QGuiApplication::clipboard()->clear();
    settle(100);
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // A plain sleep would leave this process deaf to clipboard and window events. The short
        // sleep after it keeps the loop from using a full processor core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

} // namespace e2e
