// moviegen: writes the movie every program shows.
//
//     moviegen --sources DIR --font FILE --output FILE [--no-scripts]
//
// DIR is resources/movie, FILE the TrueType font whose outlines the focus display's caption
// uses. --no-scripts leaves every script out (for a build without the ActionScript compiler).

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/moviegen/movie_generator.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: moviegen --sources DIR --font FILE --output FILE [--no-scripts]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    moviegen::GeneratorOptions options;
    std::string output;
    bool withScripts = true;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--sources") == 0 && hasValue) {
            options.sourceDir = argv[++i];
        } else if (std::strcmp(argv[i], "--font") == 0 && hasValue) {
            options.fontPath = argv[++i];
        } else if (std::strcmp(argv[i], "--output") == 0 && hasValue) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "--no-scripts") == 0) {
            withScripts = false;
        } else {
            return usage();
        }
    }
    if (options.sourceDir.empty() || options.fontPath.empty() || output.empty()) return usage();

    std::unique_ptr<moviegen::ScriptCompiler> compiler;
    if (withScripts) {
        compiler = moviegen::makeScriptCompiler();
        options.compiler = compiler.get();
    }

    const auto movie = moviegen::generateMovie(options);
    if (!movie) {
        std::fprintf(stderr, "moviegen: %s\n", movie.error().describe().c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(movie->data()), static_cast<std::streamsize>(movie->size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "moviegen: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
