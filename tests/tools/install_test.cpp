// `cmake --install` into an empty prefix: the layout a packager expects, files the desktop's
// validators accept, and programs that run from the prefix and from a copy of it moved anywhere.

#include "installed_tree.h"
#include "tool_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

using tooltest::run;

using tooltest::Installed;

// Files that stand alone are checked with EXPECT, so one run lists all that are missing; ASSERT
// guards what later lines open or read.
TEST_F(Installed, LaysOutProgramsLibrariesAndDesktopFiles) {
    for (const char* program : {"moviehost-file", "moviehost-embedded", "moviehost-focus",
                                "swfdump", "swfrun", "ascompile"}) {
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("bin/") + program)).isExecutable()) << program;
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("share/man/man1/%1.1").arg(program))))
            << program;
    }
    const QString lib = libraryFolder();
    ASSERT_FALSE(lib.isEmpty());
    const QFileInfo platform(lib + QStringLiteral("/libmoviehost_platform.so"));
    // Versioned: the development link, the ABI name the programs load, the file itself.
    EXPECT_TRUE(platform.isSymLink());
    EXPECT_TRUE(QFileInfo(lib + QStringLiteral("/libmoviehost_platform.so.0")).isSymLink());
    // Follows the links to their end: the real file's name must go on after `.so.0.`, so a chain
    // that stops at a file named `libmoviehost_platform.so.0` fails.
    EXPECT_TRUE(QFileInfo(platform.canonicalFilePath())
                    .fileName()
                    .startsWith(QStringLiteral("libmoviehost_platform.so.0.")));

    // The component sits apart from the public libraries, its registry beside it.
    EXPECT_FALSE(QFile::exists(lib + QStringLiteral("/libmoviehost_component.so")));
    EXPECT_TRUE(QFile::exists(lib + QStringLiteral("/moviehost/libmoviehost_component.so")));
    QFile registration(lib + QStringLiteral("/moviehost/registry/moviehost_component.component"));
    ASSERT_TRUE(registration.open(QIODevice::ReadOnly));
    // Seen from lib/moviehost/registry, `..` is lib/moviehost, where the component was just found;
    // an absolute path would tie the tree to its prefix. The newlines on both sides demand the
    // whole line, not a part of a longer one.
    EXPECT_TRUE(registration.readAll().contains("\nlibrary=../libmoviehost_component.so\n"));

    const QStringList ids{"org.moviehost.File", "org.moviehost.Embedded", "org.moviehost.Focus"};
    for (const QString& id : ids) {
        EXPECT_TRUE(QFile::exists(path("share/applications/" + id + ".desktop")))
            << id.toStdString();
        EXPECT_TRUE(QFile::exists(path("share/metainfo/" + id + ".metainfo.xml")))
            << id.toStdString();
    }
    QFile svg(path("share/icons/hicolor/scalable/apps/moviehost.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QStringLiteral("svg"));
    int rectangles = 0;
    // Counts the direct children of the root only: skipCurrentElement() passes over all that a
    // child holds, so a rect inside a group adds nothing. Without the skip the next call would go
    // into the child and the loop would stop at the child's end. A parse error ends the loop too,
    // hence the hasError() check after it.
    while (xml.readNextStartElement()) {
        rectangles += xml.name() == QStringLiteral("rect");
        xml.skipCurrentElement();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(rectangles, 20);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString icon =
            path(QStringLiteral("share/icons/hicolor/%1x%1/apps/moviehost.png").arg(size));
        QFile file(icon);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << icon.toStdString();
        // 24 bytes reach exactly to the end of the height: signature 8, chunk length 4, chunk type
        // 4, width 4, height 4.
        const QByteArray head = file.read(24);
        ASSERT_EQ(head.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        // The IHDR chunk: width and height, big-endian, at bytes 16 and 20.
        auto number = [&](int at) {
            // The casts keep bytes from 0x80 up positive. A width of 128 is stored as 00 00 00 80,
            // and a signed char would make that last byte -128; 256 is 00 00 01 00, that is 1 <<
            // 8.
            return (uchar(head[at]) << 24) | (uchar(head[at + 1]) << 16) |
                   (uchar(head[at + 2]) << 8) | uchar(head[at + 3]);
        };
        EXPECT_EQ(number(16), size);
        EXPECT_EQ(number(20), size);
    }
    EXPECT_TRUE(QFile::exists(path("share/doc/moviehost/LICENSE")));
}

TEST_F(Installed, DesktopEntriesMetainfoAndManualPagesPassTheirValidators) {
    for (const char* validator : {"desktop-file-validate", "appstreamcli", "groff"})
        ASSERT_FALSE(QStandardPaths::findExecutable(validator).isEmpty())
            << validator << " is missing: scripts/setup installs it";
    for (const QString& entry : filesIn("share/applications", "*.desktop")) {
        const auto check =
            run(QStringLiteral("desktop-file-validate"), {path("share/applications/" + entry)});
        EXPECT_EQ(check.exitCode, 0) << entry.toStdString() << check.out.toStdString();
        // Anything printed on standard output fails the entry, even when the exit code is 0.
        EXPECT_TRUE(check.out.isEmpty()) << check.out.toStdString();
    }
    const QStringList metainfo = filesIn("share/metainfo", "*.metainfo.xml");
    // Without the count, an empty folder would pass, since the loop below would have nothing to
    // check.
    EXPECT_EQ(metainfo.size(), 3);
    for (const QString& file : metainfo) {
        // --no-net keeps the result from depending on the network: links in the metainfo are not
        // fetched.
        const auto check =
            run(QStringLiteral("appstreamcli"),
                {"validate", "--no-net", "--no-color", path("share/metainfo/" + file)});
        EXPECT_EQ(check.exitCode, 0) << file.toStdString() << check.out.toStdString();
    }
    // groff reads ".so" links from the folder above man1, as man does.
    for (const QString& page : filesIn("share/man/man1", "*.1")) {
        tooltest::RunOptions options;
        options.workingDirectory = path("share/man");
        options.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // -z drops the formatted page and -ww turns on all warnings, so what is left to judge is
        // standard error, which has to stay empty.
        const auto check =
            run(QStringLiteral("groff"), {"-man", "-ww", "-z", "man1/" + page}, options);
        EXPECT_EQ(check.exitCode, 0) << page.toStdString();
        EXPECT_TRUE(check.err.isEmpty()) << page.toStdString() << ": " << check.err.toStdString();
    }
}

// Starts a program of the tree under `prefix` with the offscreen platform, and returns what it
// wrote on standard error after it ran for a while (it is stopped then), or "exited" when it
// ended by itself.
QByteArray runWindowProgram(const QString& prefix, const QString& program,
                            const QString& registry = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A value inherited from the caller's environment would point the program at another registry.
    // It is removed first and set again only when the test names one, so an empty `registry` means
    // the program must find its component by itself.
    environment.remove(QStringLiteral("MOVIEHOST_REGISTRY"));
    if (!registry.isEmpty()) environment.insert(QStringLiteral("MOVIEHOST_REGISTRY"), registry);
    process.setProcessEnvironment(environment);
    QTemporaryDir scratch;
    // An empty working folder, so no file of the test's own folder can be found through a relative
    // path.
    process.setWorkingDirectory(scratch.path());
    process.start(prefix + QStringLiteral("/bin/") + program, {});
    if (!process.waitForStarted(10000)) return "did not start";
    // A window program is expected to keep running, so running out of these three seconds is the
    // normal case.
    const bool ended = process.waitForFinished(3000);
    if (!ended) {
        process.kill();
        // Waits for the killed process to end, so that all it wrote has arrived before standard
        // error is read.
        process.waitForFinished();
    }
    const QByteArray errors = process.readAllStandardError();
    return ended ? "exited: " + errors : errors;
}

TEST_F(Installed, ProgramsRunFromTheTreeAndFromAMovedCopy) {
    const QString copy = s_root->filePath(QStringLiteral("copy"));
    // The copy is made while the tree is still at its first place; -a keeps the library links as
    // links.
    const auto copied = run(QStringLiteral("cp"), {"-a", s_prefix, copy});
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    // The tree moves too, so neither can lean on where it was installed.
    const QString moved = s_root->filePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(s_prefix, moved));
    // The prefix is shared by the whole suite. Tests that run after this one build their paths
    // from it and would otherwise look into a folder that is gone.
    s_prefix = moved;

    for (const QString& tree : {moved, copy}) {
        SCOPED_TRACE(tree.toStdString());
        for (const char* program : {"moviehost-embedded", "moviehost-focus", "moviehost-file"}) {
            const QByteArray errors = runWindowProgram(tree, program);
            EXPECT_FALSE(errors.startsWith("exited")) << program << ": " << errors.toStdString();
            EXPECT_FALSE(errors.contains("registry")) << program << ": " << errors.toStdString();
        }
        const auto version = run(tree + QStringLiteral("/bin/swfdump"), {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        // The movie goes from one tool to the next through memory: ascompile writes it to standard
        // output and swfrun takes those bytes as its input, so no file is left in the tree.
        const auto compiled = run(tree + QStringLiteral("/bin/ascompile"),
                                  {"--movie", "-o", "-", "-"}, {.input = "trace('installed');"});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.err.toStdString();
        const auto ran = run(tree + QStringLiteral("/bin/swfrun"), {"--frames=2", "--png=-", "-"},
                             {.input = compiled.out});
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        EXPECT_TRUE(ran.out.startsWith("\x89PNG"));
    }
}

TEST_F(Installed, AMissingComponentIsExplainedOnStandardError) {
    // The folder exists but holds no registration, so the variable is set and the search in it
    // finds nothing.
    QTemporaryDir emptyRegistry;
    const QByteArray errors =
        runWindowProgram(s_prefix, QStringLiteral("moviehost-embedded"), emptyRegistry.path());
    // The checks look for text anywhere in the result, so they hold whether the program ended by
    // itself, which puts "exited: " in front, or was stopped.
    EXPECT_TRUE(errors.contains("moviehost-embedded: no component registers "))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(emptyRegistry.path().toUtf8())) << errors.toStdString();
    EXPECT_TRUE(errors.contains("MOVIEHOST_REGISTRY")) << errors.toStdString();
}

} // namespace
