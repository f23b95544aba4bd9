/*
 * Starts a program with QProcess, feeds it its input, waits for its end and hands back what it
 * printed and its exit code. A program that fails to start or overruns its limit yields the
 * default Run: exit code -1 and no output.
 */
#include "tool_process.h"

#include <QProcess>
#include <QTemporaryDir>

namespace tooltest {

QStringList Run::errorLines() const {
    QString text = QString::fromUtf8(err);
    // Just one newline goes: "a\n" gives one line, "a\n\n" gives "a" and an empty line.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    // Splitting an empty string would give one empty line, so silence is turned into an empty list
    // here.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

Run run(const QString& program, const QStringList& arguments, const RunOptions& options) {
    QProcess process;
    QProcessEnvironment environment = options.environment;
    // Without it Qt's platform layer adds a warning of its own to standard error, which the
    // tests would take for the tool's.
    if (!environment.contains(QStringLiteral("XDG_RUNTIME_DIR"))) {
        static const QTemporaryDir runtime; // made private (0700), as the variable requires
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    }
    process.setProcessEnvironment(environment);
    if (!options.outputFile.isEmpty()) process.setStandardOutputFile(options.outputFile);
    if (!options.workingDirectory.isEmpty()) process.setWorkingDirectory(options.workingDirectory);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted(10000)) return result;
    process.write(options.input);
    // A program that reads standard input to its end would otherwise wait until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(options.timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit) result.exitCode = process.exitCode();
    return result;
}

QString builtProgram(const QString& name) {
    return QStringLiteral(MOVIEHOST_BINARY_DIR "/bin/") + name;
}

} // namespace tooltest
