#pragma once
// The one way every tool reads its command line: Qt's parser, with the conventions all tools
// share. `--help` and `--version` print to standard output and end with status 0; a usage error
// prints the problem and the usage line to standard error and ends with status 2. Long options
// take their value as the next argument or after `=` (`--frames=10`); `--` ends the options; a
// lone `-` is an argument (standard input or output, where the tool reads or writes a file).

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace tools {

// The exit statuses of every tool.
enum Exit : int {
    kDone = 0,     // the work is done
    kBadInput = 1, // an input could not be read or used, or an output not written
    kBadUsage = 2, // the command line is wrong: usage on standard error
};

class CommandLine {
public:
    // `name` starts every message; `summary` is the first line of --help.
    CommandLine(QString name, const QString& summary);

    // Declares an option: `names` like {"o", "output"}; with a `valueName` it takes a value.
    void addOption(const QStringList& names, const QString& description,
                   const QString& valueName = {});
    // Declares a positional argument as --help shows it (`syntax` like "SOURCE...").
    void addArgument(const QString& name, const QString& description, const QString& syntax = {});

    // Parses `arguments` (the program's path first). The status to end with when the command line
    // has decided the run (--help, --version, a usage error), otherwise nothing.
    [[nodiscard]] std::optional<int> parse(const QStringList& arguments);

    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    QString value(const QString& name) const { return m_parser.value(name); }
    QStringList values(const QString& name) const { return m_parser.values(name); }
    QStringList arguments() const { return m_parser.positionalArguments(); }

    // A problem found after parsing (a missing argument, a bad value): reported as usage errors.
    [[nodiscard]] int usageError(const QString& problem) const;
    // A problem with the input or output: "name: message" on standard error; returns kBadInput.
    [[nodiscard]] int fail(const std::string& message) const;

private:
    QString usageLine() const;

    QString m_name;
    QCommandLineParser m_parser;
};

} // namespace tools
