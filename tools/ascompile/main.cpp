// ascompile: ActionScript source files to a DoAction body, or to a one-frame movie that runs them.
//
//     ascompile [-I DIR]... -o OUT SOURCE...
//     ascompile --movie [-I DIR]... -o OUT.swf SOURCE...
//
// -I folders hold `#include` files and classes by package path (a.b.C in DIR/a/b/C.as), searched
// in the order given: every class the sources reach (by a type, an import, extends/implements,
// or a name in code) comes from there, once, before the classes that need it. `-` as a source
// reads standard input, as OUT writes standard output. Exit status: 0 done, 1 when a source cannot
// be read or compiled or the output not written, 2 for bad usage.

#include "compiler/compiler.h"
#include "swf/builder.h"
#include "tools/common/command_line.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"

#include <QCoreApplication>
#include <QFile>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The compiler's own bound on a source file, which `#include` files share.
constexpr std::size_t kMaximumSourceSize = std::size_t(16) << 20;

engine::Result<std::vector<std::uint8_t>>
buildMovie(const ascompiler::CompiledMovieScripts& scripts) {
    swf::MovieBuilder movie(7, {0, 11000, 0, 8000}, 12);
    movie.setBackgroundColor({255, 255, 255, 255});
    // Each class travels as the init script of an empty exported clip, as authored movies do.
    for (const ascompiler::CompiledClass& compiled : scripts.classes) {
        swf::TimelineBuilder empty;
        empty.showFrame();
        std::uint16_t id = movie.defineSprite(empty);
        movie.exportAssets(id, "__Packages." + compiled.name);
        movie.doInitAction(id, compiled.actions);
    }
    movie.doAction(scripts.frameScript);
    movie.showFrame();
    return movie.write();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    tools::CommandLine command(
        QStringLiteral("ascompile"),
        QStringLiteral("Compiles ActionScript sources to the actions of one DoAction tag, or "
                       "(--movie) to a one-frame movie that runs them."));
    command.addOption({QStringLiteral("movie")},
                      QStringLiteral("Writes a movie; classes become init scripts of exported "
                                     "clips."));
    command.addOption({QStringLiteral("I"), QStringLiteral("include")},
                      QStringLiteral("A folder for #include files and for classes by package "
                                     "path (a.b.C in DIR/a/b/C.as); may be repeated."),
                      QStringLiteral("DIR"));
    command.addOption({QStringLiteral("o"), QStringLiteral("output")},
                      QStringLiteral("Where the actions or the movie go; - is standard output."),
                      QStringLiteral("OUT"));
    command.addArgument(QStringLiteral("SOURCE"),
                        QStringLiteral("ActionScript source files; - reads standard input."),
                        QStringLiteral("SOURCE..."));
    if (auto exit = command.parse(application.arguments())) return *exit;
    if (!command.isSet(QStringLiteral("output")))
        return command.usageError(QStringLiteral("no output given (-o OUT)"));
    if (command.arguments().isEmpty()) return command.usageError(QStringLiteral("no source given"));

    ascompiler::CompileOptions options;
    // -I names a folder for `#include` files and for classes by package path alike.
    for (const QString& folder : command.values(QStringLiteral("include"))) {
        options.includeDirectories.push_back(QFile::encodeName(folder).toStdString());
        options.classPath.push_back(QFile::encodeName(folder).toStdString());
    }
    std::vector<ascompiler::SourceFile> sources;
    for (const QString& argument : command.arguments()) {
        const std::string path = QFile::encodeName(argument).toStdString();
        const tools::InputFile input = tools::readInputFile(path, kMaximumSourceSize);
        if (!input.ok()) return command.fail(input.error);
        // Messages name standard input as compilers do; its includes are found from the
        // current folder.
        sources.push_back(
            {path == "-" ? "<stdin>" : path, std::string(input.bytes.begin(), input.bytes.end())});
    }
    auto scripts = ascompiler::compileMovieScripts(sources, options);
    if (!scripts) {
        std::cerr << scripts.error().message << "\n";
        return tools::kBadInput;
    }
    std::vector<std::uint8_t> bytes;
    if (command.isSet(QStringLiteral("movie"))) {
        auto movie = buildMovie(*scripts);
        if (!movie) return command.fail(movie.error().describe());
        bytes = std::move(movie).value();
    } else {
        if (!scripts->classes.empty())
            return command.fail("classes need --movie, which writes them as init scripts (" +
                                scripts->classes.front().name + ")");
        bytes = std::move(scripts->frameScript);
    }
    const std::string output =
        QFile::encodeName(command.value(QStringLiteral("output"))).toStdString();
    if (auto error = tools::writeOutputFile(output, bytes)) return command.fail(*error);
    return tools::kDone;
}
