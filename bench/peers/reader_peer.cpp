// The reader side of bench/peers: the generated benchmark movie as a file, and our decoding speed
// on a file's bytes.
//
//     peers_reader write FILE      writes the movie (the one swf_bench decodes)
//     peers_reader time FILE       decodes FILE over and over; prints "MB/s BYTES"
//
// The time is decoding only (the file is read once, before, and each decode views it rather than
// copying it): the median of seven rounds of at least 0.3 s each, in megabytes (10^6 bytes) of
// file per second.

#include "bench/swf/sample_movie.h"
#include "swf/reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

int writeMovie(const char* path) {
    const auto bytes = swfbench::makeSampleMovie(200 * 1024);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "peers_reader: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int timeDecoding(const char* path) {
    std::ifstream in(path, std::ios::binary);
    // Handed to the reader as a shared buffer, as the player hands it a file it has read: the
    // decoded movie views the file's bytes instead of taking a copy of them.
    const auto shared = std::make_shared<const std::vector<std::uint8_t>>(
        std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::vector<std::uint8_t>& file = *shared;
    if (file.empty()) {
        std::fprintf(stderr, "peers_reader: cannot read %s\n", path);
        return 1;
    }
    if (auto movie = swf::readMovie(shared); !movie.ok()) {
        std::fprintf(stderr, "peers_reader: %s: %s\n", path, movie.error().describe().c_str());
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> rates;
    for (int round = 0; round < 7; ++round) {
        std::size_t decoded = 0;
        const auto start = Clock::now();
        double seconds = 0;
        while (seconds < 0.3) {
            auto movie = swf::readMovie(shared);
            decoded += movie.ok() ? file.size() : 0;
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        rates.push_back(double(decoded) / seconds / 1e6);
    }
    std::sort(rates.begin(), rates.end());
    std::printf("%.1f %zu\n", rates[rates.size() / 2], file.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode == "write") return writeMovie(argv[2]);
    if (mode == "time") return timeDecoding(argv[2]);
    std::fprintf(stderr, "usage: peers_reader write|time FILE\n");
    return 2;
}
