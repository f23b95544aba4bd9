// Runs every recorded case of the conformance set and compares the trace output with what the
// reference player printed. Every case must match exactly, except the few listed below where the
// recording shows memory the reference should not have read.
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
    // A "-- " line is dropped only directly after a dropped line; anywhere else it is trace
    // output. "Warning: x", "-- y", "a", "-- z" leaves "a" and "-- z".
    bool inWarning = false;
    while (std::getline(in, line)) {
        // Logs with CRLF line ends can keep the '\r' after getline, and it would make otherwise
        // equal lines differ.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The reference's debugging warnings, and the "-- " lines that continue them.
        if (line.rfind("Warning: ", 0) == 0 || (inWarning && line.rfind("-- ", 0) == 0)) {
            inWarning = true;
            continue;
        }
        inWarning = false;
        lines.push_back(line);
    }
    return lines;
}

// Cases whose recording is not the player's defined behaviour, with why.
struct KnownDifference {
    // Must equal the name the test builds from the last two directories of the case, such as
    // "avm1-bytes/constant-on-stack-definition".
    const char* name;
    const char* why;
};
const KnownDifference knownDifferences[] = {
    {"avm1-bytes/constant-on-stack-definition",
     "a constant is pushed before any constant pool exists; the reference printed the bytes "
     "C2 88 06 it found where no pool was (stale memory), we push undefined as for any index "
     "outside the pool"},
};

bool isKnownDifference(const std::string& name) {
    for (const KnownDifference& k : knownDifferences)
        if (name == k.name) return true;
    return false;
}

std::vector<fs::path> conformanceCases() {
    std::vector<fs::path> cases;
    fs::path root = fs::path(MOVIEHOST_SHARED_DIR) / "conformance" / "avm1";
    // The directory iterator would throw on a missing root; an empty list lets the test fail with
    // a message naming the directory instead.
    if (!fs::exists(root)) return cases;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "main.swf") cases.push_back(entry.path().parent_path());
    // Directory iteration has no fixed order; sorting keeps the report, and which failure comes
    // first, the same between runs.
    std::sort(cases.begin(), cases.end());
    return cases;
}

TEST(Avm1Conformance, RecordedTracesMatch) {
    std::vector<fs::path> cases = conformanceCases();
    ASSERT_FALSE(cases.empty()) << "no conformance cases under " << MOVIEHOST_SHARED_DIR;
    std::vector<std::string> failures;
    // The failures that break the test. The list above also holds the known differences, which are
    // printed and lower the pass count but are tolerated.
    std::vector<std::string> unexpected;
    for (const fs::path& dir : cases) {
        std::string name = dir.parent_path().filename().string() + "/" + dir.filename().string();
        std::vector<std::uint8_t> bytes = readFile(dir / "main.swf");
        auto movie = swf::readMovie(bytes);
        if (!movie) {
            failures.push_back(name + ": unreadable: " + movie.error().describe());
            // A movie that cannot be read is unexpected even if its name is listed as a known
            // difference, since that list excuses only differing traces.
            unexpected.push_back(failures.back());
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
            if (!isKnownDifference(name)) unexpected.push_back(detail.str());
        }
    }
    // Each failing case adds exactly one entry to failures, so the subtraction counts cases.
    std::size_t passed = cases.size() - failures.size();
    double share = double(passed) / double(cases.size());
    // The percentage is cut, not rounded, to one decimal: 2 of 3 gives int(666.6) / 10.0 = 66.6,
    // and 1999 of 2000 shows 99.9 rather than 100.
    std::cout << "avm1 conformance: " << passed << " of " << cases.size() << " cases pass ("
              << int(share * 1000) / 10.0 << " %)\n";
    for (const std::string& f : failures)
        std::cout << "  failing: " << f << "\n";
    // The message is evaluated only when the expectation fails, so front() is not reached with an
    // empty list.
    EXPECT_TRUE(unexpected.empty())
        << unexpected.size() << " cases differ; the first: " << unexpected.front();
}

} // namespace
