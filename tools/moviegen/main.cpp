// moviegen: writes the movie every program shows.
//
//     moviegen --sources DIR --font FILE --output FILE [--no-scripts]
//
// DIR is resources/movie, FILE the TrueType font whose outlines the focus display's caption
// uses. --no-scripts leaves every script out.
// `--output -` writes standard output. Exit status: 0 done, 1 when an input cannot be used or the
// movie not written, 2 for bad usage.

#include "tools/common/command_line.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"
#include "tools/moviegen/movie_generator.h"

#include <QCoreApplication>
#include <QFile>
#include <filesystem>
#include <string>

namespace {

// Font files run to a few megabytes; the generator reads the one it is given itself.
constexpr std::size_t kMaximumFontSize = std::size_t(64) << 20;

std::string fileName(const QString& argument) {
    return QFile::encodeName(argument).toStdString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    tools::CommandLine command(QStringLiteral("moviegen"),
                               QStringLiteral("Writes the movie every program shows from its "
                                              "sources (a build tool)."));
    command.addOption({QStringLiteral("sources")},
                      QStringLiteral("The movie's source folder (resources/movie)."),
                      QStringLiteral("DIR"));
    command.addOption({QStringLiteral("font")},
                      QStringLiteral("The TrueType font whose outlines the caption uses."),
                      QStringLiteral("FILE"));
    command.addOption({QStringLiteral("output")},
                      QStringLiteral("Where the movie goes; - is standard output."),
                      QStringLiteral("FILE"));
    command.addOption({QStringLiteral("no-scripts")},
                      QStringLiteral("Leaves every script out."));
    if (auto exit = command.parse(application.arguments())) return *exit;
    for (const char* required : {"sources", "font", "output"})
        if (!command.isSet(QLatin1String(required)))
            return command.usageError(
                QStringLiteral("--%1 is required").arg(QLatin1String(required)));
    if (!command.arguments().isEmpty())
        return command.usageError(QStringLiteral("unexpected argument ") +
                                  command.arguments().front());

    moviegen::GeneratorOptions options;
    options.sourceDir = fileName(command.value(QStringLiteral("sources")));
    options.fontPath = fileName(command.value(QStringLiteral("font")));
    const std::string output = fileName(command.value(QStringLiteral("output")));
    std::error_code error;
    if (!std::filesystem::is_directory(options.sourceDir, error))
        return command.fail(options.sourceDir.string() + ": is not a folder");
    if (const tools::InputFile font = tools::readInputFile(options.fontPath, kMaximumFontSize);
        !font.ok())
        return command.fail(font.error);

    std::unique_ptr<moviegen::ScriptCompiler> compiler;
    if (!command.isSet(QStringLiteral("no-scripts"))) {
        compiler = moviegen::makeScriptCompiler();
        options.compiler = compiler.get();
    }

    const auto movie = moviegen::generateMovie(options);
    if (!movie) return command.fail(movie.error().describe());
    if (auto written = tools::writeOutputFile(output, *movie)) return command.fail(*written);
    return tools::kDone;
}
