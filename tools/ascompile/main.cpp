// ascompile: ActionScript source files to a DoAction body, or to a one-frame movie that runs them.
//
//     ascompile [-I DIR]... -o OUT SOURCE...
//     ascompile --movie [-I DIR]... -o OUT.swf SOURCE...
//
// -I folders hold `#include` files and classes by package path (a.b.C in DIR/a/b/C.as), searched
// in the order given: every class the sources reach (by a type, an import, extends/implements,
// or a name in code) comes from there, once, before the classes that need it.

#include "compiler/compiler.h"
#include "engine/swf/builder.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* usage = "usage: ascompile [--movie] [-I DIR]... -o OUT SOURCE...\n";

struct Arguments {
    bool movie = false;
    std::string output;
    std::vector<std::string> sources;
    ascompiler::CompileOptions options;
};

// -I names a folder for `#include` files and for classes by package path alike.
void addSearchDirectory(Arguments& arguments, const std::string& directory) {
    arguments.options.includeDirectories.push_back(directory);
    arguments.options.classPath.push_back(directory);
}

bool parseArguments(int argc, char** argv, Arguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--movie") {
            arguments.movie = true;
        } else if ((argument == "-o" || argument == "-I") && i + 1 < argc) {
            std::string value = argv[++i];
            if (argument == "-o")
                arguments.output = value;
            else
                addSearchDirectory(arguments, value);
        } else if (argument.rfind("-I", 0) == 0 && argument.size() > 2) {
            addSearchDirectory(arguments, argument.substr(2));
        } else if (!argument.empty() && argument[0] == '-') {
            return false;
        } else {
            arguments.sources.push_back(argument);
        }
    }
    return !arguments.output.empty() && !arguments.sources.empty();
}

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

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!parseArguments(argc, argv, arguments)) {
        std::cerr << usage;
        return 1;
    }
    std::vector<ascompiler::SourceFile> sources;
    for (const std::string& path : arguments.sources) {
        auto source = ascompiler::readSourceFile(path);
        if (!source) {
            std::cerr << source.error().message << "\n";
            return 1;
        }
        sources.push_back(std::move(source).value());
    }
    auto scripts = ascompiler::compileMovieScripts(sources, arguments.options);
    if (!scripts) {
        std::cerr << scripts.error().message << "\n";
        return 1;
    }
    std::vector<std::uint8_t> bytes;
    if (arguments.movie) {
        auto movie = buildMovie(*scripts);
        if (!movie) {
            std::cerr << "ascompile: " << movie.error().describe() << "\n";
            return 1;
        }
        bytes = std::move(movie).value();
    } else {
        if (!scripts->classes.empty()) {
            std::cerr << "ascompile: classes need --movie, which writes them as init scripts ("
                      << scripts->classes.front().name << ")\n";
            return 1;
        }
        bytes = std::move(scripts->frameScript);
    }
    if (!writeFile(arguments.output, bytes)) {
        std::cerr << "ascompile: cannot write " << arguments.output << "\n";
        return 1;
    }
    return 0;
}
