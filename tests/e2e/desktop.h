#pragma once
// The real desktop the end-to-end tests drive: programs started as processes, their windows found
// by title, real pointer and key events through xdotool (XTEST), screenshots of the screen, and
// the clipboard. Needs an X server (DISPLAY).

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace e2e {

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Runs a command line tool and returns its standard output; empty when it failed.
QString runTool(const QString& program, const QStringList& arguments, int timeoutMs = 10000);

class Program {
public:
    // Starts `path` in `workingDirectory`.
    Program(const QString& path, const QString& workingDirectory);
    ~Program(); // ends the program if it still runs

    bool running() const;
    qint64 pid() const;
    // Its visible windows titled exactly `title`, oldest first.
    QStringList windowsTitled(const QString& title) const;
    // The X map state of its windows titled exactly `title`, mapped or not ("IsViewable",
    // "IsUnMapped", "IsUnviewable"), oldest first.
    QStringList mapStates(const QString& title) const;
    // Waits until a visible window titled `title` shows; nullopt after `timeoutMs`.
    std::optional<QString> waitForWindow(const QString& title, int timeoutMs = 20000) const;
    // Waits until no visible window is titled `title`.
    bool waitForNoWindow(const QString& title, int timeoutMs = 10000) const;
    QString standardError();

private:
    std::unique_ptr<QProcess> m_process;
};

Geometry windowGeometry(const QString& window);
// Gives `window` the keyboard focus and waits until it has it.
void focusWindow(const QString& window);
void click(int screenX, int screenY, int button = 1);
void pressButton(int screenX, int screenY, int button); // down only
void releaseButton(int button);
void pressKeys(const QString& keys); // xdotool key names: "Tab", "ctrl+c", "Return"
void typeText(const QString& text);
void holdKey(const QString& key, bool down);
// The screen as it is now.
QImage screenshot();
// The clipboard's text (the test process must be a QGuiApplication).
QString clipboardText();
void clearClipboard();
// Lets the programs react: processes the test's own events for `ms` milliseconds.
void settle(int ms = 400);

} // namespace e2e
