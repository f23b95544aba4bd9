// blockwrite: writes the player settings block of one program.
//   blockwrite file|embedded|focus MOVIE.swf OUT
// The movie is read (and checked) for every variant, so all three blocks come from the same
// input; only the embedded variants carry it. Exit status: 0 done, 1 for a movie that cannot be
// read or used or a block that cannot be written, 2 for bad usage.

#include "controldata/build_settings.h"
#include "controldata/writer.h"
#include "tools/common/command_line.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// A generous bound far above any movie the programs carry; the block's length field is 32-bit.
constexpr std::size_t kMaximumMovieSize = 64u << 20;

std::optional<controldata::BuildVariant> parseVariant(const std::string& name) {
    if (name == "file") return controldata::BuildVariant::File;
    if (name == "embedded") return controldata::BuildVariant::Embedded;
    if (name == "focus") return controldata::BuildVariant::Focus;
    return std::nullopt;
}

// Checks that the movie is an uncompressed SWF file whose own length field matches its size,
// since the block stores that length as the movie length. The problem, or nothing.
std::optional<std::string> checkMovie(const std::vector<std::uint8_t>& movie) {
    if (movie.size() < 8 || std::memcmp(movie.data(), "FWS", 3) != 0)
        return std::string("not an uncompressed SWF file");
    const std::uint32_t declared =
        movie[4] | movie[5] << 8 | movie[6] << 16 | static_cast<std::uint32_t>(movie[7]) << 24;
    if (declared != movie.size())
        return "declares " + std::to_string(declared) + " bytes but has " +
               std::to_string(movie.size());
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    tools::CommandLine command(QStringLiteral("blockwrite"),
                               QStringLiteral("Writes the player settings block of one program "
                                              "(a build tool)."));
    command.addArgument(QStringLiteral("VARIANT"),
                        QStringLiteral("The program: file, embedded or focus."),
                        QStringLiteral("file|embedded|focus"));
    command.addArgument(QStringLiteral("MOVIE"),
                        QStringLiteral("The uncompressed movie; - reads standard input."),
                        QStringLiteral("MOVIE.swf"));
    command.addArgument(QStringLiteral("OUT"),
                        QStringLiteral("The block; - writes standard output."));
    if (auto exit = command.parse(application.arguments())) return *exit;
    const QStringList arguments = command.arguments();
    if (arguments.size() != 3)
        return command.usageError(QStringLiteral("expected VARIANT MOVIE OUT"));
    const auto variant = parseVariant(arguments[0].toStdString());
    if (!variant)
        return command.usageError(QStringLiteral("the variant is file, embedded or focus, not ") +
                                  arguments[0]);
    const std::string moviePath = QFile::encodeName(arguments[1]).toStdString();
    const tools::InputFile movie = tools::readInputFile(moviePath, kMaximumMovieSize);
    if (!movie.ok()) return command.fail(movie.error);
    if (auto problem = checkMovie(movie.bytes))
        return command.fail(tools::displayName(moviePath) + ": " + *problem);

    const auto block = controldata::writeBlock(controldata::buildSettings(*variant, movie.bytes));
    if (auto error = tools::writeOutputFile(QFile::encodeName(arguments[2]).toStdString(), block))
        return command.fail(*error);
    return tools::kDone;
}
