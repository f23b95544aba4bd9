/*
 * Wraps QCommandLineParser so that a tool's main gets either an exit status or nothing from parse.
 * Options and arguments have to be declared before parse, which also builds the help and usage
 * text from them. Help and version go to standard output, while usage errors and failures go to
 * standard error and return the status for main to pass on.
 */
#include "tools/common/command_line.h"

#include <QCoreApplication>
#include <cstdio>

namespace tools {
namespace {

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

} // namespace

CommandLine::CommandLine(QString name, const QString& summary)
    : m_name(std::move(name)) {
    m_parser.setApplicationDescription(summary);
    // Lets a value follow its short option directly: "-Ilib" is -I with the value "lib".
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // Qt's own help option would add --help-all, which lists the toolkit's options: none of them
    // concern a tool.
    m_parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                          QStringLiteral("Shows this help and exits.")));
    m_parser.addVersionOption();
}

void CommandLine::addOption(const QStringList& names, const QString& description,
                            const QString& valueName) {
    m_parser.addOption(QCommandLineOption(names, description, valueName));
}

void CommandLine::addArgument(const QString& name, const QString& description,
                              const QString& syntax) {
    m_parser.addPositionalArgument(name, description, syntax);
}

std::optional<int> CommandLine::parse(const QStringList& arguments) {
    // QCommandLineParser::parse reports an error instead of ending the process as process() would.
    // It comes first, so an unknown option beside --help is still a usage error.
    if (!m_parser.parse(arguments)) return usageError(m_parser.errorText());
    if (m_parser.isSet(QStringLiteral("help"))) {
        // Qt's text starts with the program as started; ours names the tool.
        QString text = m_parser.helpText();
        const qsizetype endOfFirstLine = text.indexOf(QLatin1Char('\n'));
        // The newline itself stays, as the replaced range ends just before it.
        text.replace(0, endOfFirstLine, usageLine());
        print(stdout, text);
        // The text may still sit in stdio's buffer, so a closed or full output can show up only at
        // this flush.
        return std::fflush(stdout) == 0 ? kDone : kBadInput;
    }
    if (m_parser.isSet(QStringLiteral("version"))) {
        print(stdout, m_name + QStringLiteral(" (moviehost) " MOVIEHOST_VERSION "\n"));
        return std::fflush(stdout) == 0 ? kDone : kBadInput;
    }
    return std::nullopt;
}

QString CommandLine::usageLine() const {
    // The first line of Qt's help: "Usage: <program> [options] <arguments>".
    const QString text = m_parser.helpText();
    QString line = text.left(text.indexOf(QLatin1Char('\n')));
    // Keeps the tail from " [options]" on: "Usage: /build/bin/formc [options] X" becomes "Usage:
    // formc [options] X". Without that marker only the name is left.
    const qsizetype options = line.indexOf(QStringLiteral(" [options]"));
    return QStringLiteral("Usage: ") + m_name + (options >= 0 ? line.mid(options) : QString());
}

int CommandLine::usageError(const QString& problem) const {
    print(stderr, m_name + QStringLiteral(": ") + problem + QLatin1Char('\n') + usageLine() +
                      QStringLiteral("\nTry '") + m_name +
                      QStringLiteral(" --help' for more information.\n"));
    return kBadUsage;
}

int CommandLine::fail(const std::string& message) const {
    print(stderr,
          m_name + QStringLiteral(": ") + QString::fromStdString(message) + QLatin1Char('\n'));
    return kBadInput;
}

} // namespace tools
