// What every tool promises on its command line: --help and --version, exit 2 with the usage for a
// bad command line, and for an input that cannot be used exit 1 with one line on standard error
// naming the file (nothing on standard output); '-' for standard input and output; write errors
// reported.

#include "tool_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using tooltest::builtProgram;
using tooltest::run;

// How each tool is given one input file: `input` is the file, `scratch` a folder for outputs.
struct Tool {
    // Serves both to find the built program and as the name its usage, version and error lines
    // must start with.
    const char* name;
    // Returns a full argument list in which only the input can be at fault. Outputs go under
    // `scratch`, where the test looks for leftovers. The lambdas capture nothing, so they convert
    // to plain function pointers.
    QStringList (*withInput)(const QString& input, const QString& scratch);
};

// The first two tests go through this table, so a tool added here is held to the same rules at
// once.
const Tool kTools[] = {
    {"swfdump", [](const QString& in, const QString&) { return QStringList{in}; }},
    {"swfrun", [](const QString& in, const QString&) { return QStringList{in}; }},
    {"ascompile",
     [](const QString& in, const QString& dir) {
         return QStringList{"-o", dir + "/out", in};
     }},
    {"formc",
     [](const QString& in, const QString&) {
         return QStringList{"dump", in};
     }},
    {"blockwrite",
     [](const QString& in, const QString& dir) {
         return QStringList{"embedded", in, dir + "/out"};
     }},
    {"moviegen",
     [](const QString& in, const QString& dir) {
         // The sources are the project's own folder, so the font is the one argument that varies
         // with the case.
         return QStringList{"--sources",   MOVIEHOST_SOURCE_DIR "/resources/movie",
                            "--font",      in,
                            "--output",    dir + "/out",
                            "--no-scripts"};
     }},
    {"icongen",
     [](const QString& in, const QString& dir) {
         return QStringList{"--name", "icon", in, dir + "/icons"};
     }},
};

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    // EXPECT rather than ASSERT below, because ASSERT can only be used in a function that returns
    // void. The file is closed on return, so the bytes are on disk before a tool opens the path.
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(ToolConventions, HelpVersionAndBadUsage) {
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        const QString program = builtProgram(tool.name);
        const QByteArray usage = QByteArray("Usage: ") + tool.name;

        const auto help = run(program, {"--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith(usage)) << help.out.toStdString();
        EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
        EXPECT_EQ(run(program, {"-h"}).out, help.out);

        const auto version = run(program, {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        // For swfdump this is "swfdump (moviehost) "; what follows is left open, so a new version
        // number does not break the test.
        EXPECT_TRUE(version.out.startsWith(QByteArray(tool.name) + " (moviehost) "))
            << version.out.toStdString();

        // Two ways to go wrong: an option the tool does not know, and no arguments at all.
        for (const QStringList& bad : {QStringList{"--no-such-option"}, QStringList{}}) {
            const auto misuse = run(program, bad);
            EXPECT_EQ(misuse.exitCode, 2) << bad.join(' ').toStdString();
            EXPECT_TRUE(misuse.err.startsWith(QByteArray(tool.name) + ": "))
                << misuse.err.toStdString();
            // The newline in front asks for the usage on a line of its own, after the message that
            // starts with the tool's name.
            EXPECT_TRUE(misuse.err.contains("\n" + usage)) << misuse.err.toStdString();
            EXPECT_TRUE(misuse.out.isEmpty());
        }
    }
}

TEST(ToolConventions, InputsThatCannotBeUsedEndWithOneLineNamingTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("a-folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString empty = writeFile(dir, "empty", {});
    // Starts with the signature of an uncompressed SWF, so a reader that looks only at the first
    // three bytes is not enough to refuse it.
    const QString garbage = writeFile(dir, "garbage", "FWS\x07this is not what any tool reads");
    const QString locked = writeFile(dir, "locked", "FWS\x07");
    // Root opens any file whatever its mode; a path through a file opens for nobody.
    const QString unreadable = ::geteuid() == 0 ? locked + "/inside" : locked;
    // Has to come after the file was written, as it can no longer be opened afterwards. The folder
    // can still be cleaned up, since deleting a file depends on the folder's permissions.
    ASSERT_TRUE(QFile::setPermissions(locked, {}));

    // /dev/zero never ends, so a tool that reads its input to the end before judging it would not
    // come back; the timeout below bounds that case.
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"folder", folder},
        {"empty file", empty},
        {"unreadable file", unreadable},
        {"missing file", dir.filePath("missing")},
        {"not what the tool reads", garbage},
        {"device", "/dev/zero"},
    };
    for (const Tool& tool : kTools) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(tool.name) + ", " + c.name);
            // A new folder for each pair of tool and case, so a leftover is reported where it was
            // made.
            QTemporaryDir scratch;
            const auto result = run(builtProgram(tool.name), tool.withInput(c.path, scratch.path()),
                                    {.timeoutMs = 20000});
            EXPECT_EQ(result.exitCode, 1);
            const QStringList lines = result.errorLines();
            // ASSERT, because the next line reads lines[0].
            ASSERT_EQ(lines.size(), 1) << result.err.toStdString();
            EXPECT_TRUE(lines[0].contains(c.path)) << lines[0].toStdString();
            EXPECT_TRUE(result.out.isEmpty()) << result.out.left(200).toStdString();
            // Covers outputs that were begun and then given up: after a failure the folder must be
            // as empty as before.
            EXPECT_TRUE(QDir(scratch.path()).isEmpty()) << "an output was left behind";
        }
    }
}

// ascompile writes a movie to standard output from a source on standard input, and swfdump reads
// it from standard input: '-' both ways, options with '='.
TEST(ToolConventions, DashIsStandardInputAndOutput) {
    const auto compiled = run(builtProgram("ascompile"), {"--movie", "--output=-", "-"},
                              {.input = "trace(\"through the pipe\");"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err.toStdString();
    ASSERT_TRUE(compiled.out.startsWith("FWS")) << compiled.out.left(16).toHex().toStdString();

    const auto listed = run(builtProgram("swfdump"), {"-"}, {.input = compiled.out});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains("through the pipe")) << listed.out.toStdString();

    const auto rendered =
        run(builtProgram("swfrun"), {"--frames=2", "--size=40x30", "--png=-", "-"},
            {.input = compiled.out});
    EXPECT_EQ(rendered.exitCode, 0) << rendered.err.toStdString();
    EXPECT_TRUE(rendered.out.startsWith("\x89PNG")) << rendered.out.left(8).toHex().toStdString();

    // The column counts from 1: in "var = ;" the name is missing where '=' stands, the fifth
    // character. Standard input has no path, so the message names it <stdin>.
    const auto failing = run(builtProgram("ascompile"), {"-o", "-", "-"}, {.input = "var = ;"});
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_TRUE(failing.err.startsWith("<stdin>:1:5: ")) << failing.err.toStdString();
    // A failed compile must not send part of a movie down the pipe.
    EXPECT_TRUE(failing.out.isEmpty());
}

TEST(ToolConventions, OutputThatCannotBeWrittenFails) {
    // Writing to this device always fails as if the disk were full, which tests the error path
    // without filling one.
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // Compiled to a working output first, so that the failures in the loop come from writing and
    // not from a bad movie.
    const auto compiled =
        run(builtProgram("ascompile"), {"--movie", "-o", "-", "-"}, {.input = "trace(1);"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err.toStdString();

    for (const QString& option : {QString(), QStringLiteral("--json")}) {
        QStringList arguments{"-"};
        // The plain listing is run without the option; an empty string in the list would be passed
        // on as an argument of its own.
        if (!option.isEmpty()) arguments.prepend(option);
        const auto full = run(builtProgram("swfdump"), arguments,
                              {.input = compiled.out, .outputFile = "/dev/full"});
        EXPECT_EQ(full.exitCode, 1) << option.toStdString();
        EXPECT_TRUE(full.err.contains("standard output")) << full.err.toStdString();
    }
    // The same failure with the device named as the output file, so the message has to give that
    // path instead of "standard output".
    const auto file =
        run(builtProgram("ascompile"), {"-o", "/dev/full", "-"}, {.input = "trace(1);"});
    EXPECT_EQ(file.exitCode, 1);
    EXPECT_TRUE(file.err.contains("/dev/full")) << file.err.toStdString();
    // Cleaning up a failed output by deleting it would take away the device itself when the test
    // runs as root.
    EXPECT_TRUE(QFile::exists("/dev/full")) << "a device named as the output stays";
}

} // namespace
