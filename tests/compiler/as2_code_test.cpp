// Real ActionScript 2 code written for the reference toolchain, read in place from the shared
// conformance folder: every class file compiles, every movie holds every class its code reaches,
// the AsWing demos start from one line, and the AsUnit suite runs to a passing report.
//
// Which classes a file reaches is worked out here from the text alone (comments and strings
// removed, every dotted name that is not a member access resolved against the class path the
// way a reader of the code would), independently of the compiler's own resolver.

#include "compiler/compiler.h"
#include "swf/reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each code base is a folder below this one, named by CodeBase::name. The files are only read
// here; output goes to temporary folders.
const fs::path codeRoot = fs::path(MOVIEHOST_SHARED_DIR) / "conformance" / "as2-code";

// Binary mode keeps every byte as stored, which movies need as much as sources do. A file that
// cannot be opened reads as "", because the stream's state is not checked.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Comments and string literals become spaces, so only code is left to scan.
std::string codeOnly(const std::string& text) {
    // The scan reads text and blanks out, which keeps the same length, so an offset found in one
    // is valid in the other. Line ends are kept.
    std::string out = text;
    std::size_t i = 0;
    // The range is half open and may reach past the end, as an unterminated string makes it do;
    // the check against out.size() absorbs that.
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n' && out[k] != '\r') out[k] = ' ';
    };
    while (i < text.size()) {
        if (text.compare(i, 2, "//") == 0) {
            std::size_t end = text.find_first_of("\r\n", i);
            end = end == std::string::npos ? text.size() : end;
            blank(i, end);
            i = end;
        } else if (text.compare(i, 2, "/*") == 0) {
            std::size_t end = text.find("*/", i + 2);
            // The closing mark is blanked too, hence the 2. A block comment that is never closed
            // runs to the end of the text.
            end = end == std::string::npos ? text.size() : end + 2;
            blank(i, end);
            i = end;
        } else if (text[i] == '"' || text[i] == '\'') {
            std::size_t end = i + 1;
            // Only the quote that opened the string closes it, or else the end of the line. A
            // backslash takes the next character with it: in 'a\'b' the quote at index 3 is
            // skipped and the one at index 5 ends the string.
            while (end < text.size() && text[end] != text[i] && text[end] != '\n') {
                if (text[end] == '\\') ++end;
                ++end;
            }
            blank(i, end + 1);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The cast matters: std::isalpha is undefined for negative values, which bytes above 127 have
// where char is signed.
bool isWordStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}
bool isWordPart(char c) {
    return isWordStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

// What the text of one file says about classes, before anything is looked up on a class path.
struct ScannedFile {
    // Empty when the file declares no class, or one without a dotted name.
    std::string package;
    // Written without spaces; a wildcard import keeps its star, as in "ui.*".
    std::vector<std::string> imports;
    std::vector<std::string> names; // dotted names in code that do not follow a '.'
};

ScannedFile scanFileText(const fs::path& path) {
    ScannedFile scanned;
    const std::string code = codeOnly(readText(path));
    std::smatch match;
    // The first declaration decides the package, which is all before the last dot: class p.q.R
    // gives "p.q". The search runs on blanked code, so the word class in a comment cannot match.
    static const std::regex declaration(R"(\b(?:class|interface)\s+([\w.]+))");
    if (std::regex_search(code, match, declaration)) {
        std::string name = match[1];
        auto dot = name.rfind('.');
        if (dot != std::string::npos) scanned.package = name.substr(0, dot);
    }
    // Spaces around the dots are allowed here and erased below, so "ui . *" is stored as "ui.*",
    // the form resolve() compares against.
    static const std::regex import(R"(\bimport\s+(\w+(?:\s*\.\s*\w+)*(?:\s*\.\s*\*)?))");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), import);
         it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[1];
        name.erase(
            std::remove_if(name.begin(), name.end(),
                           [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
            name.end());
        scanned.imports.push_back(name);
    }
    // A name starts only where no word is already running: in 0x1F the x follows a digit and is
    // passed over.
    for (std::size_t i = 0; i < code.size();) {
        if (!isWordStart(code[i]) || (i > 0 && isWordPart(code[i - 1]))) {
            ++i;
            continue;
        }
        // Looks back over spaces for a dot. In a().b.c the chain b.c is a member access on a
        // result, so it is read to its end but not recorded.
        std::size_t before = i;
        while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1])))
            --before;
        const bool isMember = before > 0 && code[before - 1] == '.';
        std::string name;
        // Joins words across dots and any spaces around them, so "a . b" becomes "a.b". i moves on
        // only when another word follows the dot, and at least one character is consumed, so the
        // outer loop advances.
        for (;;) {
            std::size_t start = i;
            while (i < code.size() && isWordPart(code[i]))
                ++i;
            name += code.substr(start, i - start);
            std::size_t next = i;
            while (next < code.size() && std::isspace(static_cast<unsigned char>(code[next])))
                ++next;
            if (next >= code.size() || code[next] != '.') break;
            ++next;
            while (next < code.size() && std::isspace(static_cast<unsigned char>(code[next])))
                ++next;
            if (next >= code.size() || !isWordStart(code[next])) break;
            name += ".";
            i = next;
        }
        // Keywords, variables and functions land here too. They do no harm, since resolve() drops
        // whatever has no class file behind it.
        if (!isMember) scanned.names.push_back(name);
    }
    return scanned;
}

// Each file is scanned once per test program: the files of a code base are reached many times.
const ScannedFile& scanFile(const fs::path& path) {
    // Entries of a std::map do not move, so a returned reference stays valid while later files are
    // added. A file changed during the run would not be scanned again.
    static std::map<fs::path, ScannedFile> scanned;
    auto found = scanned.find(path);
    if (found == scanned.end()) found = scanned.emplace(path, scanFileText(path)).first;
    return found->second;
}

// Maps class names to files over an ordered list of folders, and from there works out which
// classes a file needs. Folder order is part of the result, since the first folder holding a class
// wins.
class ClassPath {
public:
    explicit ClassPath(std::vector<fs::path> folders)
        : m_folders(std::move(folders)) {}

    // Turns p.q.R into p/q/R.as and tries each folder in turn. Misses are cached as empty
    // optionals as well, which matters because resolve() asks about many names that are no class.
    // The cache is mutable so that lookups can stay const.
    std::optional<fs::path> fileOf(const std::string& className) const {
        auto cached = m_files.find(className);
        if (cached != m_files.end()) return cached->second;
        std::string relative = className;
        std::replace(relative.begin(), relative.end(), '.', '/');
        std::optional<fs::path> found;
        for (const fs::path& folder : m_folders) {
            if (fs::is_regular_file(folder / (relative + ".as"))) {
                found = folder / (relative + ".as");
                break;
            }
        }
        return m_files.emplace(className, found).first->second;
    }
    const std::vector<fs::path>& folders() const { return m_folders; }

    // The class a name in the file stands for, or "".
    std::string resolve(const std::string& name, const ScannedFile& file) const {
        // Gathers every reading of the name in order of precedence: named imports, wildcard
        // imports, the file's own package, the bare first word, then longer and longer prefixes.
        // The first reading with a file wins, so the order of the blocks is the rule itself. The
        // name must not be empty, or parts.front() would have nothing to return.
        std::vector<std::string> parts;
        std::stringstream split(name);
        for (std::string part; std::getline(split, part, '.');)
            parts.push_back(part);
        const std::string& first = parts.front();
        std::vector<std::string> candidates;
        // Matches the last word of an import: Panel fits ui.Panel because that ends in ".Panel",
        // while ui.MyPanel does not. The size test comes first so that the subtraction cannot wrap
        // below zero.
        for (const std::string& imported : file.imports)
            if (imported == first || (imported.size() > first.size() &&
                                      imported.compare(imported.size() - first.size() - 1,
                                                       std::string::npos, "." + first) == 0))
                candidates.push_back(imported);
        // Only the star is cut off: "ui.*" leaves "ui.", and Panel makes it "ui.Panel".
        for (const std::string& imported : file.imports)
            if (imported.size() > 2 && imported.compare(imported.size() - 2, 2, ".*") == 0)
                candidates.push_back(imported.substr(0, imported.size() - 1) + first);
        if (!file.package.empty()) candidates.push_back(file.package + "." + first);
        candidates.push_back(first);
        // Handles fully qualified names followed by members. For p.q.R.make the candidates are p,
        // p.q, p.q.R and p.q.R.make; with a file p/q/R.as the third is taken and make is ignored.
        std::string prefix = first;
        for (std::size_t i = 1; i < parts.size(); ++i)
            candidates.push_back(prefix += "." + parts[i]);
        for (const std::string& candidate : candidates)
            if (fileOf(candidate)) return candidate;
        return {};
    }

    // Every class of the class path that the file reaches, directly or through others.
    std::set<std::string> reachedFrom(const fs::path& start) const {
        // A worklist over the class graph. The starting file's class is not added for its own
        // sake, only when some scanned name resolves to it, so callers insert it themselves.
        std::set<std::string> reached;
        std::vector<fs::path> pending{start};
        std::set<fs::path> scanned;
        while (!pending.empty()) {
            fs::path path = pending.back();
            pending.pop_back();
            // Classes often refer to each other in circles; taking each file only once is what
            // ends the loop.
            if (!scanned.insert(path).second) continue;
            const ScannedFile& file = scanFile(path);
            for (const std::string& name : file.names) {
                std::string className = resolve(name, file);
                if (className.empty() || !reached.insert(className).second) continue;
                // The dereference holds because resolve() returns a non-empty name only after
                // fileOf() found its file.
                pending.push_back(*fileOf(className));
            }
        }
        return reached;
    }

private:
    std::vector<fs::path> m_folders;
    mutable std::map<std::string, std::optional<fs::path>> m_files;
};

// Used only in failure messages, where two long sets side by side would be hard to compare. Equal
// sets give "".
std::string describeDifference(const std::set<std::string>& expected,
                               const std::set<std::string>& actual) {
    std::string text;
    for (const std::string& name : expected)
        if (!actual.count(name)) text += " missing " + name + ";";
    for (const std::string& name : actual)
        if (!expected.count(name)) text += " unexpected " + name + ";";
    return text;
}

// ----- every class file compiles into a complete movie ----------------------------------------

struct CodeBase {
    // Serves both as the folder below codeRoot and as part of the test's name.
    std::string name;
    std::vector<std::string> folders; // the class path, first match wins
    // How many separate tests the files are spread over; must be at least 1, as it is the step of
    // the loop over the files.
    int shards;
};

const std::vector<CodeBase>& codeBases() {
    // AsUnit's own tests sit before its library, as the folder of the runner comes first for
    // the reference toolchain: both hold an asunit/util/ArrayIteratorTest.as.
    static const std::vector<CodeBase> bases = {{"asunit-2.5", {"test", "src"}, 1},
                                                {"aswing", {"src", "tst"}, 4}};
    return bases;
}

// One test parameter: base is an index into codeBases(), and index runs from 0 to that entry's
// shards minus 1.
struct Shard {
    std::size_t base;
    int index;
};

// GoogleTest finds this by argument lookup and prints it for the parameter in place of raw bytes,
// so it has to stay in Shard's namespace.
void PrintTo(const Shard& shard, std::ostream* os) {
    *os << codeBases()[shard.base].name << " shard " << shard.index;
}

// With 1 and 4 shards in the table this yields five parameters: one for the first code base and
// four for the second.
std::vector<Shard> allShards() {
    std::vector<Shard> shards;
    for (std::size_t base = 0; base < codeBases().size(); ++base)
        for (int index = 0; index < codeBases()[base].shards; ++index)
            shards.push_back({base, index});
    return shards;
}

class CompilerAs2Code : public testing::TestWithParam<Shard> {};

// Compiles each file as the only source given and compares the classes in the result with the text
// scan. Set equality catches both a class left out and one pulled in needlessly.
TEST_P(CompilerAs2Code, EveryClassFileCompilesWithEveryClassItReaches) {
    const CodeBase& base = codeBases()[GetParam().base];
    const fs::path root = codeRoot / base.name;
    ASSERT_TRUE(fs::is_directory(root)) << root;
    std::vector<fs::path> folders;
    ascompiler::CompileOptions options;
    // The compiler and the scan get the same folders in the same order; otherwise they could
    // choose different copies of a class.
    for (const std::string& folder : base.folders) {
        folders.push_back(root / folder);
        options.classPath.push_back((root / folder).string());
        options.includeDirectories.push_back((root / folder).string());
    }
    const ClassPath classPath(folders);

    std::vector<fs::path> files;
    for (const fs::path& folder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".as")
                files.push_back(entry.path());
    // Directory iteration has no fixed order. Sorting gives every shard the same list, so that
    // together they cover each file exactly once even when run as separate processes.
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 20u);

    int compiled = 0;
    // Takes every shards-th file: with 4 shards, shard 1 compiles files 1, 5, 9 and so on.
    for (std::size_t i = GetParam().index; i < files.size(); i += base.shards) {
        auto source = ascompiler::readSourceFile(files[i].string());
        ASSERT_TRUE(source.ok()) << files[i];
        auto scripts = ascompiler::compileMovieScripts({*source}, options);
        if (!scripts) {
            // Recorded without leaving the test, so one run lists every file of the shard that
            // fails to compile.
            ADD_FAILURE() << files[i] << ": " << scripts.error().message;
            continue;
        }
        std::set<std::string> inMovie;
        for (const ascompiler::CompiledClass& compiledClass : scripts->classes)
            EXPECT_TRUE(inMovie.insert(compiledClass.name).second)
                << files[i] << ": " << compiledClass.name << " compiled twice";
        // The file's own class counts: when a copy earlier on the class path wins, that one.
        std::set<std::string> expected = classPath.reachedFrom(files[i]);
        std::smatch match;
        std::string code = codeOnly(readText(files[i]));
        static const std::regex declaration(R"(\b(?:class|interface)\s+([\w.]+))");
        // Inserting into a set is harmless if the scan already reached the class.
        if (std::regex_search(code, match, declaration)) expected.insert(match[1]);
        EXPECT_EQ(inMovie, expected) << files[i] << ":" << describeDifference(expected, inMovie);
        ++compiled;
    }
    // Keeps a shard that was given no files from passing with nothing checked.
    EXPECT_GT(compiled, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, CompilerAs2Code, testing::ValuesIn(allShards()),
                         [](const testing::TestParamInfo<Shard>& info) {
                             std::string name = codeBases()[info.param.base].name + "_" +
                                                std::to_string(info.param.index);
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so asunit-2.5_0 becomes asunit_2_5_0.
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

// ----- programs started the way their authors start them --------------------------------------

class CompilerAs2Programs : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart. The folder is cleared first because
        // an aborted run may have left one behind.
        m_dir = fs::temp_directory_path() /
                ("as2-programs-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs a program of the build; returns its exit status, its output in `output`.
    int run(const std::string& program, const std::string& arguments, std::string* output) {
        const fs::path log = m_dir / "output.txt";
        // The order of the redirections counts: 2>&1 must follow the file, or errors would go to
        // the old standard output and be missing from the log.
        std::string command = std::string(MOVIEHOST_BINARY_DIR) + "/bin/" + program + " " +
                              arguments + " > " + log.string() + " 2>&1";
        int status = std::system(command.c_str());
        if (output) *output = readText(log);
        // Gives -1 when the shell did not exit normally, which no caller mistakes for the 0 of
        // success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Compiles a one-file starter script into a movie; "" or the errors.
    std::string compileStarter(const std::string& script, const std::vector<fs::path>& classPath,
                               const fs::path& movie) {
        // The unnamed stream is destroyed at the end of this statement, which writes the file out
        // before the compiler starts.
        std::ofstream(m_dir / "starter.as") << script;
        std::string arguments = "--movie";
        // The order of the -I options is the order of the class path.
        for (const fs::path& folder : classPath)
            arguments += " -I " + folder.string();
        arguments += " -o " + movie.string() + " " + (m_dir / "starter.as").string();
        std::string output;
        return run("ascompile", arguments, &output) == 0 ? std::string() : output;
    }

    // The classes a movie carries: the names its clips are exported under.
    static std::set<std::string> exportedClasses(const fs::path& movie) {
        std::string bytes = readText(movie);
        auto read = swf::readMovie(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        std::set<std::string> classes;
        // The reason is returned as if it were a class name, so the caller's comparison fails and
        // shows it.
        if (!read) return {"unreadable: " + read.error().describe()};
        // An export named __Packages.ui.Panel counts as class ui.Panel; exports without the prefix
        // are ignored.
        const std::string prefix = "__Packages.";
        for (const swf::Tag& tag : read->tags)
            if (const auto* exports = tag.as<swf::ExportAssets>())
                for (const swf::AssetName& asset : exports->assets)
                    if (asset.name.rfind(prefix, 0) == 0)
                        classes.insert(asset.name.substr(prefix.size()));
        return classes;
    }

    fs::path m_dir;
};

TEST_F(CompilerAs2Programs, EachAsWingDemoStartsFromOneLineWithItsWholeClassGraph) {
    const fs::path root = codeRoot / "aswing";
    const ClassPath classPath({root / "src", root / "tst"});
    // Tells demos from their helper classes. Because it is searched for anywhere, "public static
    // function main(" matches from the word static on.
    static const std::regex staticMain(R"(\bstatic\s+(?:public\s+)?function\s+main\s*\()");
    int demos = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "tst" / "test")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".as") continue;
        if (!std::regex_search(codeOnly(readText(entry.path())), staticMain)) continue;
        // Derives the class name from the path below tst: test/Foo.as becomes test/Foo and then
        // test.Foo.
        fs::path relative = fs::relative(entry.path(), root / "tst").replace_extension();
        std::string className = relative.generic_string();
        std::replace(className.begin(), className.end(), '/', '.');
        // Every demo overwrites the same movie. The continue after a failed compile therefore
        // matters: without it the previous demo's classes would be compared.
        const fs::path movie = m_dir / "demo.swf";
        std::string errors = compileStarter(className + ".main();\n", classPath.folders(), movie);
        if (!errors.empty()) {
            ADD_FAILURE() << className << ": " << errors;
            continue;
        }
        std::set<std::string> expected = classPath.reachedFrom(entry.path());
        expected.insert(className);
        std::set<std::string> inMovie = exportedClasses(movie);
        EXPECT_EQ(inMovie, expected) << className << ":" << describeDifference(expected, inMovie);
        ++demos;
    }
    // Counts only demos that compiled, and fails if the search stops recognising them.
    EXPECT_GE(demos, 20);
}

TEST_F(CompilerAs2Programs, AsUnitSuiteRunsToAPassingReport) {
    const fs::path root = codeRoot / "asunit-2.5";
    // The tests' folder goes before the library, in the same order as in codeBases().
    const ClassPath classPath({root / "test", root / "src"});
    // The runner draws its report into a text field of the clip it is given; the starter waits
    // for the summary line, prints the report and ends the run. Timers run on the wall clock, so
    // the frames go on until the asynchronous tests are done (a minute at most).
    const std::string starter = R"(
AsUnitRunner.main(this);
this.onEnterFrame = function() {
    var report = _root.textArea.text;
    if (report.indexOf("OK (") >= 0 || report.indexOf("FAILURES") >= 0 || getTimer() > 60000) {
        trace(report.split("\r").join("\n"));
        delete this.onEnterFrame;
        fscommand("quit");
    }
};
)";
    const fs::path movie = m_dir / "asunit.swf";
    std::string errors = compileStarter(starter, classPath.folders(), movie);
    ASSERT_EQ(errors, "");
    std::set<std::string> expected = classPath.reachedFrom(root / "test" / "AsUnitRunner.as");
    // The starter script names only the runner, so the movie should hold the runner and whatever
    // it reaches.
    expected.insert("AsUnitRunner");
    std::set<std::string> inMovie = exportedClasses(movie);
    EXPECT_EQ(inMovie, expected) << describeDifference(expected, inMovie);

    // As many tests as the suite's test classes declare test methods.
    int declared = 0;
    // Each "new Name(" in AllTests.as is taken as one test class. The name is looked up as
    // written, without applying imports, and the test stops if it has no file.
    static const std::regex added(R"(\bnew\s+([\w.]+)\s*\()");
    static const std::regex testMethod(R"(\bfunction\s+test\w*\s*\()");
    const std::string suite = codeOnly(readText(root / "test" / "AllTests.as"));
    for (auto it = std::sregex_iterator(suite.begin(), suite.end(), added);
         it != std::sregex_iterator(); ++it) {
        auto file = classPath.fileOf((*it)[1]);
        ASSERT_TRUE(file) << (*it)[1];
        const std::string code = codeOnly(readText(*file));
        // Counts the matches of "function test...(" in that class's own file.
        declared += static_cast<int>(std::distance(
            std::sregex_iterator(code.begin(), code.end(), testMethod), std::sregex_iterator()));
    }
    // With a count of 0, a report of "OK (0 tests)" would satisfy the check below.
    ASSERT_GT(declared, 0);

    std::string output;
    ASSERT_EQ(run("swfrun", "--frames 1000000 --trace " + movie.string(), &output), 0) << output;
    EXPECT_NE(output.find("AsUnit "), std::string::npos) << output;
    // The line break ties the summary to the start of a line, and the bracket before the number
    // keeps 12 from matching 112. If the starter gave up after 60000 milliseconds, the report has
    // no such line and this fails.
    EXPECT_NE(output.find("\nOK (" + std::to_string(declared) + " tests)"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("FAILURES"), std::string::npos) << output;
}

} // namespace
