// The ascompile program: files in, a DoAction body or a movie out, errors on standard error.

#include "compiler/compiler.h"
#include "engine/avm1/standalone.h"
#include "swf/reader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder and runs the built program in a shell, so that arguments, exit
// status and written files are checked as a user would meet them.
class CompilerAscompile : public testing::Test {
protected:
    void SetUp() override {
        m_dir =
            fs::temp_directory_path() /
            ("ascompile-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left; otherwise an old output file could pass for a
        // new one.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "lib");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    void write(const std::string& name, const std::string& text) const {
        // An output stream does not create folders, and names such as lib/ui/Base.as need them.
        // The unnamed stream closes at the end of its statement, so the program finds the file
        // complete.
        fs::create_directories((m_dir / name).parent_path());
        std::ofstream(m_dir / name) << text;
    }

    std::string read(const std::string& name) const {
        // Binary because compiled output is read through here too. A missing file reads as "".
        std::ifstream in(m_dir / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs ascompile with the arguments; returns its exit status, standard error in `errors`.
    int run(const std::string& arguments, std::string* errors = nullptr) const {
        // Only standard error is redirected, so a message printed to standard output would not
        // satisfy the checks on errors.
        std::string command = std::string(MOVIEHOST_BINARY_DIR) + "/bin/ascompile " + arguments +
                              " 2> " + path("stderr.txt");
        int status = std::system(command.c_str());
        if (errors) *errors = read("stderr.txt");
        // The -1 for an abnormal end differs from every status the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
};

TEST_F(CompilerAscompile, WritesTheActionsOfAScript) {
    // helper.as lies only in lib, so the include can be found only through -I.
    write("main.as", "#include \"helper.as\"\ntrace(helper());");
    write("lib/helper.as", "function helper() { return 'from the include folder'; }");
    ASSERT_EQ(run("-I " + path("lib") + " -o " + path("out.bin") + " " + path("main.as")), 0);

    std::string bytes = read("out.bin");
    // From here on the local run hides the fixture's method of the same name.
    auto run = avm1::runActionBlock(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_EQ(run.trace.size(), 1u);
    EXPECT_EQ(run.trace[0], "from the include folder");
}

TEST_F(CompilerAscompile, WritesAMovieWithClassesAsInitScripts) {
    write("p/Greeter.as", "class p.Greeter { function hello(n) { return 'hello ' + n; } }");
    write("main.as", "trace(new p.Greeter().hello('movie'));\nfscommand('quit');");
    ASSERT_EQ(
        run("--movie -o " + path("out.swf") + " " + path("p/Greeter.as") + " " + path("main.as")),
        0);

    std::string file = read("out.swf");
    auto movie =
        swf::readMovie(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    ASSERT_TRUE(movie.ok()) << movie.error().describe();
    // No version is asked for on the command line, so this pins the default.
    EXPECT_EQ(movie->header.version, 7);
    EXPECT_EQ(movie->header.frameCount, 1);
    auto run = avm1::runMovieScripts(*movie);
    ASSERT_EQ(run.trace.size(), 1u);
    EXPECT_EQ(run.trace[0], "hello movie");
    EXPECT_TRUE(run.quit);
}

TEST_F(CompilerAscompile, FindsImportedClassesAndTheirSuperclassesOnTheClassPath) {
    // Panel names its superclass as plain Base, which has to be found in Panel's own package, ui.
    // Only main.as is given to the program; both classes must come from the class path.
    write("lib/ui/Base.as", "class ui.Base { function kind() { return 'base'; } }");
    write("lib/ui/Panel.as", "class ui.Panel extends Base { function kind() { return 'panel of ' + "
                             "super.kind(); } }");
    write("main.as", "import ui.Panel;\ntrace(new Panel().kind());\nfscommand(\"quit\");");
    ASSERT_EQ(run("--movie -I " + path("lib") + " -o " + path("out.swf") + " " + path("main.as")),
              0);
    std::string file = read("out.swf");
    auto movie =
        swf::readMovie(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    ASSERT_TRUE(movie.ok()) << movie.error().describe();
    auto run = avm1::runMovieScripts(*movie);
    ASSERT_EQ(run.trace.size(), 1u);
    // Needs both classes: the first words come from Panel, the last from Base through super.
    EXPECT_EQ(run.trace[0], "panel of base");
}

TEST_F(CompilerAscompile, ReportsErrorsOnStandardErrorWithStatusOne) {
    // The equals sign is the fifth character of the second line, hence 2:5 in the expected
    // message.
    write("bad.as", "trace(1);\nvar = 2;");
    std::string errors;
    EXPECT_EQ(run("-o " + path("out.bin") + " " + path("bad.as"), &errors), 1);
    EXPECT_NE(errors.find("bad.as:2:5: expected a variable name but found '='"), std::string::npos)
        << errors;
    // A failed compile must leave no output file behind.
    EXPECT_FALSE(fs::exists(path("out.bin")));

    EXPECT_EQ(run("-o " + path("out.bin") + " " + path("missing.as"), &errors), 1);
    EXPECT_NE(errors.find("missing.as"), std::string::npos) << errors;

    // Without --movie the output is a bare block of actions, and a class is refused there even
    // though its source is valid.
    write("C.as", "class C {}");
    EXPECT_EQ(run("-o " + path("out.bin") + " " + path("C.as"), &errors), 1);
    EXPECT_NE(errors.find("classes need --movie"), std::string::npos) << errors;

    // A wrong command line gives status 2, which sets it apart from the 1 for sources that fail.
    EXPECT_EQ(run("--unknown", &errors), 2);
    EXPECT_NE(errors.find("Usage: ascompile"), std::string::npos) << errors;
}

} // namespace
