// swfdump: prints what a SWF file holds, as a listing or (--json) as one JSON object.
// Exit status: 0 for a whole file, 1 for a damaged one (error on standard error, what could be
// read on standard output), 2 for bad usage or an unreadable file.

#include "swf/reader.h"
#include "tools/swfdump/describe.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>

int main(int argc, char** argv) {
    bool json = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--json") {
            json = true;
        } else if (!arg.empty() && arg[0] == '-') {
            path = nullptr;
            break;
        } else if (!path) {
            path = argv[i];
        } else {
            path = nullptr;
            break;
        }
    }
    if (!path) {
        std::cerr << "usage: swfdump [--json] FILE\n";
        return 2;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "swfdump: cannot open " << path << '\n';
        return 2;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    auto read = swf::readMoviePartially(bytes);
    if (json)
        swfdump::writeJson(std::cout, read.movie);
    else
        swfdump::writeListing(std::cout, read.movie);
    if (read.error) {
        std::cerr << "swfdump: " << path << ": " << read.error->describe() << '\n';
        return 1;
    }
    return 0;
}
