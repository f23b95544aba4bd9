// Runs every recorded case of the conformance set and compares the trace output with what the
// reference player printed. The bar is the share of cases that match exactly.
#include "engine/avm1/standalone.h"
#include "swf/reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> expectedTrace(const fs::path& log) {
    std::ifstream in(log);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Warning: ", 0) == 0) continue;
        lines.push_back(line);
    }
    return lines;
}

std::vector<fs::path> conformanceCases() {
    std::vector<fs::path> cases;
    fs::path root = fs::path(MOVIEHOST_SHARED_DIR) / "conformance" / "avm1";
    if (!fs::exists(root)) return cases;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "main.swf") cases.push_back(entry.path().parent_path());
    std::sort(cases.begin(), cases.end());
    return cases;
}

TEST(Avm1Conformance, RecordedTracesMatch) {
    std::vector<fs::path> cases = conformanceCases();
    ASSERT_FALSE(cases.empty()) << "no conformance cases under " << MOVIEHOST_SHARED_DIR;
    std::vector<std::string> failures;
    for (const fs::path& dir : cases) {
        std::string name = dir.parent_path().filename().string() + "/" + dir.filename().string();
        std::vector<std::uint8_t> bytes = readFile(dir / "main.swf");
        auto movie = swf::readMovie(bytes);
        if (!movie) {
            failures.push_back(name + ": unreadable: " + movie.error().describe());
            continue;
        }
        avm1::StandaloneOptions options;
        options.swfVersion = 7;
        options.maxFrames = 10;
        avm1::StandaloneRun run = avm1::runMovieScripts(*movie, options);
        std::vector<std::string> expected = expectedTrace(dir / "main.log");
        if (run.trace != expected) {
            std::ostringstream detail;
            detail << name << ": got " << run.trace.size() << " lines, want " << expected.size();
            for (std::size_t i = 0; i < std::max(run.trace.size(), expected.size()); ++i) {
                std::string got = i < run.trace.size() ? run.trace[i] : "<none>";
                std::string want = i < expected.size() ? expected[i] : "<none>";
                if (got != want) {
                    detail << "; first difference at line " << i + 1 << ": got \"" << got
                           << "\" want \"" << want << "\"";
                    break;
                }
            }
            failures.push_back(detail.str());
        }
    }
    std::size_t passed = cases.size() - failures.size();
    double share = double(passed) / double(cases.size());
    std::cout << "avm1 conformance: " << passed << " of " << cases.size() << " cases pass ("
              << int(share * 1000) / 10.0 << " %)\n";
    for (const std::string& f : failures)
        std::cout << "  failing: " << f << "\n";
    EXPECT_GE(share, 0.9);
}

} // namespace
