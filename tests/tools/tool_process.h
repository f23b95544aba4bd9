#pragma once
// Runs one program of the build (or any program) to its end, with a time limit.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tooltest {

struct Run {
    int exitCode = -1; // -1 when the program crashed or did not end in time
    QByteArray out, err;

    // Standard error as lines, without the last line's end.
    QStringList errorLines() const;
};

struct RunOptions {
    QByteArray input;   // standard input
    QString outputFile; // standard output goes there when set
    QString workingDirectory;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    int timeoutMs = 60000;
};

Run run(const QString& program, const QStringList& arguments, const RunOptions& options = {});

// A program built in this tree: bin/<name>.
QString builtProgram(const QString& name);

} // namespace tooltest
