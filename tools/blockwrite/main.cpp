// blockwrite: writes the player settings block of one program.
//   blockwrite file|embedded|focus MOVIE.swf OUT
// The movie is read (and checked) for every variant, so all three blocks come from the same
// input; only the embedded variants carry it.

#include "controldata/build_settings.h"
#include "controldata/writer.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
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

// Reads the movie and checks that it is an uncompressed SWF file whose own length field
// matches its size, since the block stores that length as the movie length.
bool readMovie(const char* path, std::vector<std::uint8_t>& movie) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "blockwrite: cannot open " << path << "\n";
        return false;
    }
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(in.tellg());
    if (size > kMaximumMovieSize) {
        std::cerr << "blockwrite: " << path << " is larger than " << kMaximumMovieSize
                  << " bytes\n";
        return false;
    }
    in.seekg(0);
    movie.resize(size);
    in.read(reinterpret_cast<char*>(movie.data()), static_cast<std::streamsize>(size));
    if (!in) {
        std::cerr << "blockwrite: cannot read " << path << "\n";
        return false;
    }
    if (size < 8 || std::memcmp(movie.data(), "FWS", 3) != 0) {
        std::cerr << "blockwrite: " << path << " is not an uncompressed SWF file\n";
        return false;
    }
    const std::uint32_t declared =
        movie[4] | movie[5] << 8 | movie[6] << 16 | static_cast<std::uint32_t>(movie[7]) << 24;
    if (declared != size) {
        std::cerr << "blockwrite: " << path << " declares " << declared << " bytes but has " << size
                  << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const auto variant = argc == 4 ? parseVariant(argv[1]) : std::nullopt;
    if (!variant) {
        std::cerr << "usage: blockwrite file|embedded|focus MOVIE.swf OUT\n";
        return 2;
    }
    std::vector<std::uint8_t> movie;
    if (!readMovie(argv[2], movie)) return 1;

    const auto block = controldata::writeBlock(controldata::buildSettings(*variant, movie));
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(block.size()));
    out.close();
    if (!out) {
        std::cerr << "blockwrite: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
