// swfdump: prints what a SWF file holds, as a listing or (--json) as one JSON object.
// Exit status: 0 for a whole movie; 1 when the input cannot be read, is not a movie, or is
// damaged (the error on standard error, what could be read on standard output), or when the
// output cannot be written; 2 for bad usage.

#include "swf/reader.h"
#include "tools/common/command_line.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"
#include "tools/swfdump/describe.h"

#include <QCoreApplication>
#include <QFile>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    tools::CommandLine command(QStringLiteral("swfdump"),
                               QStringLiteral("Prints what a SWF movie holds: the header, every "
                                              "tag, the dictionary and each frame's actions."));
    command.addOption({QStringLiteral("json")},
                      QStringLiteral("One JSON object instead of the listing (schema in the "
                                     "manual page)."));
    command.addArgument(QStringLiteral("MOVIE"),
                        QStringLiteral("The movie to read; - reads standard input."));
    if (auto exit = command.parse(application.arguments())) return *exit;
    if (command.arguments().size() != 1)
        return command.usageError(command.arguments().isEmpty()
                                      ? QStringLiteral("no movie given")
                                      : QStringLiteral("one movie at a time"));

    const std::string path = QFile::encodeName(command.arguments().front()).toStdString();
    tools::InputFile input = tools::readInputFile(path);
    if (!input.ok()) return command.fail(input.error);
    auto read = swf::readMoviePartially(
        std::make_shared<const std::vector<std::uint8_t>>(std::move(input.bytes)));
    // Without one whole tag there is nothing of a movie to show, only a header made up of
    // whatever the first bytes were.
    if (read.movie.tags.empty())
        return command.fail(tools::displayName(path) + ": not a movie (" +
                            (read.error ? read.error->describe() : std::string("no tags")) + ")");
    if (command.isSet(QStringLiteral("json")))
        swfdump::writeJson(std::cout, read.movie);
    else
        swfdump::writeListing(std::cout, read.movie);
    if (auto error = tools::finishStandardOutput()) return command.fail(*error);
    if (read.error) return command.fail(tools::displayName(path) + ": " + read.error->describe());
    return tools::kDone;
}
