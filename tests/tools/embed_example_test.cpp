// The player widget as an outside program gets it from an installed prefix: one public header,
// a versioned library, a CMake package and a pkg-config file; the example project configured and
// built against the prefix as another project would, showing a movie with the component it finds
// from the prefix alone.

#include "installed_tree.h"
#include "tool_process.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using tooltest::Installed;
using tooltest::run;

// What an outside program runs with: nothing that points into the build tree.
tooltest::RunOptions outsideOptions() {
    tooltest::RunOptions options;
    options.environment.remove(QStringLiteral("MOVIEHOST_REGISTRY"));
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    options.timeoutMs = 600000;
    return options;
}

// A quarter of the stage red (the top left, 275 by 200 of 550 by 400), the rest the movie's
// white, and a command to the host: compiled by the installed ascompile.
QString makeMovie(const QString& prefix, const QString& folder) {
    const QString movie = folder + QStringLiteral("/quarter.swf");
    const auto compiled =
        run(prefix + QStringLiteral("/bin/ascompile"), {"--movie", "-o", movie, "-"},
            {.input = "_root.beginFill(0xFF0000);\n"
                      "_root.moveTo(0, 0);\n"
                      "_root.lineTo(275, 0);\n"
                      "_root.lineTo(275, 200);\n"
                      "_root.lineTo(0, 200);\n"
                      "_root.lineTo(0, 0);\n"
                      "_root.endFill();\n"
                      "fscommand('hello', 'from the movie');\n"});
    EXPECT_EQ(compiled.exitCode, 0) << compiled.err.toStdString();
    return movie;
}

// Runs an embed-player build on the movie and checks what it printed and the window it saved.
void expectShowsTheMovie(const QString& program, const QString& movie, const QString& shot) {
    const auto shown = run(program, {"--screenshot", shot, movie}, outsideOptions());
    ASSERT_EQ(shown.exitCode, 0) << shown.out.toStdString() << shown.err.toStdString();
    const QStringList lines =
        QString::fromUtf8(shown.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("fscommand hello from the movie")))
        << shown.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("readyState 4"))) << shown.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("totalFrames 1"))) << shown.out.toStdString();
    EXPECT_FALSE(shown.err.contains("registry")) << shown.err.toStdString();

    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(550, 400));
    EXPECT_EQ(image.pixelColor(100, 100), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(400, 300), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(400, 100), QColor(255, 255, 255));
}

TEST_F(Installed, ThePlayerWidgetComesWithItsHeaderLibraryAndPackages) {
    const QString lib = libraryFolder();
    ASSERT_FALSE(lib.isEmpty());
    EXPECT_TRUE(QFileInfo(lib + QStringLiteral("/libmoviehost_player_widget.so")).isSymLink());
    EXPECT_TRUE(QFileInfo(lib + QStringLiteral("/libmoviehost_player_widget.so.0")).isSymLink());
    // The public header and nothing else: the layers' own headers stay private.
    EXPECT_EQ(QDir(path("include")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"moviehost"});
    EXPECT_EQ(filesIn("include/moviehost", "*"), QStringList{"player_widget.h"});
    const QString package = lib + QStringLiteral("/cmake/moviehost/");
    for (const char* file :
         {"moviehostConfig.cmake", "moviehostConfigVersion.cmake", "moviehostTargets.cmake"})
        EXPECT_TRUE(QFileInfo::exists(package + file)) << file;

    tooltest::RunOptions options = outsideOptions();
    options.environment.insert(QStringLiteral("PKG_CONFIG_PATH"),
                               lib + QStringLiteral("/pkgconfig"));
    const auto version = run(QStringLiteral("pkg-config"), {"--modversion", "moviehost"}, options);
    ASSERT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out.trimmed(), QByteArray(MOVIEHOST_VERSION));
    const auto flags = run(QStringLiteral("pkg-config"),
                           {"--cflags-only-I", "--libs-only-L", "moviehost"}, options);
    ASSERT_EQ(flags.exitCode, 0) << flags.err.toStdString();
    // Whatever form the folders take, they are the prefix's.
    QStringList folders;
    for (const QString& flag : QString::fromUtf8(flags.out).split(
             QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        folders << QFileInfo(flag.mid(2)).canonicalFilePath();
    EXPECT_TRUE(folders.contains(QFileInfo(path("include")).canonicalFilePath()))
        << flags.out.toStdString();
    EXPECT_TRUE(folders.contains(QFileInfo(lib).canonicalFilePath())) << flags.out.toStdString();
}

TEST_F(Installed, TheExampleBuildsAgainstThePrefixAndShowsAMovie) {
    const QString build = s_root->filePath(QStringLiteral("example-build"));
    const auto configured =
        run(QStringLiteral(MOVIEHOST_CMAKE_COMMAND),
            {"-S", MOVIEHOST_SOURCE_DIR "/examples/embed-player", "-B", build, "-G",
             MOVIEHOST_CMAKE_GENERATOR, "-DCMAKE_CXX_COMPILER=" MOVIEHOST_CXX_COMPILER,
             "-DCMAKE_PREFIX_PATH=" + s_prefix},
            outsideOptions());
    ASSERT_EQ(configured.exitCode, 0)
        << configured.out.toStdString() << configured.err.toStdString();
    const auto built =
        run(QStringLiteral(MOVIEHOST_CMAKE_COMMAND), {"--build", build}, outsideOptions());
    ASSERT_EQ(built.exitCode, 0) << built.out.toStdString() << built.err.toStdString();

    const QString movie = makeMovie(s_prefix, s_root->path());
    expectShowsTheMovie(build + QStringLiteral("/embed-player"), movie,
                        s_root->filePath(QStringLiteral("cmake-example.png")));
}

TEST_F(Installed, TheExampleBuildsWithPkgConfig) {
    tooltest::RunOptions options = outsideOptions();
    options.environment.insert(QStringLiteral("PKG_CONFIG_PATH"),
                               libraryFolder() + QStringLiteral("/pkgconfig"));
    const auto flags =
        run(QStringLiteral("pkg-config"), {"--cflags", "--libs", "moviehost"}, options);
    ASSERT_EQ(flags.exitCode, 0) << flags.err.toStdString();
    const QString program = s_root->filePath(QStringLiteral("embed-player-pc"));
    // Qt asks for position-independent code; the run path stands for an installed system
    // library, which the loader would find by itself.
    QStringList arguments{
        "-std=c++17", "-fPIC", MOVIEHOST_SOURCE_DIR "/examples/embed-player/main.cpp",
        "-o",         program, "-Wl,-rpath," + libraryFolder()};
    arguments << QString::fromUtf8(flags.out).split(QRegularExpression(QStringLiteral("\\s+")),
                                                    Qt::SkipEmptyParts);
    const auto compiled = run(QStringLiteral(MOVIEHOST_CXX_COMPILER), arguments, options);
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err.toStdString();

    const QString movie = makeMovie(s_prefix, s_root->path());
    expectShowsTheMovie(program, movie, s_root->filePath(QStringLiteral("pkg-config-example.png")));
}

} // namespace
