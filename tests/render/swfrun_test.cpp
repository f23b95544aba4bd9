// The headless runner as a program: arguments, snapshots, stopping on "quit", trace output.

#include "compiler/compiler.h"
#include "swf/action_assembler.h"
#include "swf/builder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

// Qt's `emit` keyword would swallow ActionAssembler::emit.
#undef emit

namespace {

// MOVIEHOST_BINARY_DIR is a string literal supplied by the build and is joined to the rest of the
// path at compile time, so the tests start the program at that fixed place and do not depend on
// PATH.
const QString kSwfrun = QStringLiteral(MOVIEHOST_BINARY_DIR "/bin/swfrun");

// An exitCode of -1 stands for a process that did not exit normally, so a crash cannot match the
// 0, 1 or 2 that the tests expect.
struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Starts the program, blocks for up to 60 seconds until it ends, then collects both output streams
// whole. Arguments are passed as a list with no shell between, so paths with spaces need no
// quoting.
RunResult swfrun(const QStringList& arguments) {
    QProcess process;
    process.start(kSwfrun, arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// Returns the path of the written file, which lasts as long as the caller's dir does. A name with
// folders in it needs those folders to exist already. The checks are EXPECT because ASSERT cannot
// be used in a function that returns a value. The QFile destructor closes the file on return, so
// its bytes are on disk before a child process opens it.
QString writeMovie(const QTemporaryDir& dir, const swf::MovieBuilder& movie,
                   const char* name = "movie.swf") {
    auto bytes = movie.write();
    EXPECT_TRUE(bytes.ok());
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes->data()), qint64(bytes->size()));
    return path;
}

// A 200 by 100 stage, blue background, red square in the left half.
swf::MovieBuilder squareMovie() {
    // Stage bounds are in twips, 20 to a pixel, as x from 0 to 4000 and y from 0 to 2000: 4000 /
    // 20 = 200 and 2000 / 20 = 100 pixels. The square's 2000 twips are therefore 100 pixels, the
    // full height and half the width.
    swf::MovieBuilder movie(7, {0, 4000, 0, 2000}, 12);
    movie.setBackgroundColor({0, 0, 255});
    swf::ShapeBuilder square;
    square.setFill0(square.addSolidFill({255, 0, 0})).rectangle(0, 0, 2000, 2000);
    movie.place({.depth = 1, .characterId = movie.defineShape(square)}).showFrame();
    return movie;
}

TEST(Swfrun, WritesTheLastFrameAtTheStageOrGivenSize) {
    QTemporaryDir dir;
    const QString movie = writeMovie(dir, squareMovie());
    const QString png = dir.filePath("out.png");
    RunResult run = swfrun({movie, "--png", png});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QImage image(png);
    ASSERT_EQ(image.size(), QSize(200, 100));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(150, 50), QColor(0, 0, 255)); // the movie's background colour

    // The movie comes last here and first in the run above, so both argument orders are covered.
    // Exact fit stretches x by 400 / 200 = 2 and leaves y at 1, so the square covers x from 0 to
    // 199 and the sample at 190 is red.
    run = swfrun({"--size", "400x100", "--scale", "exactfit", "--png", png, movie});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    image = QImage(png);
    ASSERT_EQ(image.size(), QSize(400, 100));
    EXPECT_EQ(image.pixelColor(190, 50), QColor(255, 0, 0));
    // With no --scale, both axes take the smaller factor, 1. The 200 pixel stage is centred in
    // 400, leaving 100 on each side, so the square covers x from 100 to 199: 50 falls in the
    // margin and 150 in the square.
    run = swfrun({"--size", "400x100", "--png", png, movie});
    image = QImage(png);
    EXPECT_EQ(image.pixelColor(50, 50),
              QColor(0, 0, 255)); // show all: the stage centred, room each side
    EXPECT_EQ(image.pixelColor(150, 50), QColor(255, 0, 0));
}

TEST(Swfrun, RejectsBadArgumentsAndUnreadableMovies) {
    QTemporaryDir dir;
    const QString movie = writeMovie(dir, squareMovie());
    // Each row breaks one rule: no movie, an option without its value, a negative or non-numeric
    // count, a zero width, a size without a height, an unknown scale mode, an unknown option, two
    // movies. These must exit with 2, while a movie that cannot be read exits with 1.
    const QStringList bad[] = {{},
                               {"--frames"},
                               {"--frames", "-1", movie},
                               {"--frames", "x", movie},
                               {"--size", "0x10", movie},
                               {"--size", "100", movie},
                               {"--scale", "fit", movie},
                               {"--bogus", movie},
                               {movie, movie}};
    for (const QStringList& arguments : bad)
        EXPECT_EQ(swfrun(arguments).exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_EQ(swfrun({dir.filePath("missing.swf")}).exitCode, 1);
    QFile garbage(dir.filePath("garbage.swf"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The signature and version byte look like an uncompressed movie, so the failure has to come
    // from what follows them. The hex escape ends at "t", which is not a hex digit.
    garbage.write("FWS\x07this is not a movie");
    garbage.close();
    const RunResult run = swfrun({garbage.fileName()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.empty());
}

TEST(Swfrun, TracesAndStopsWhenTheMovieQuits) {
    swf::MovieBuilder movie(7, {0, 4000, 0, 2000}, 12);
    for (int frame = 1; frame <= 5; ++frame) {
        swf::ActionAssembler a;
        a.push({swf::PushValue::ofString("frame " + std::to_string(frame))})
            .emit(swf::ActionCode::Trace);
        // The trace is emitted before the quit command, so "frame 3" still appears, while frames 4
        // and 5 stay silent although --frames allows them. The upper-case QUIT must be accepted
        // too.
        if (frame == 3) a.getUrl("FSCommand:QUIT", "");
        auto bytes = a.finish();
        ASSERT_TRUE(bytes.ok());
        movie.doAction(*bytes).showFrame();
    }
    QTemporaryDir dir;
    const RunResult run = swfrun({"--frames", "5", "--trace", writeMovie(dir, movie)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "frame 1\nframe 2\nframe 3\n");
}

// Scripts see a virtual clock: each frame is one frame interval (100 ms at 10 frames a second)
// after the one before, and intervals fire by it, so the output is the same on every run.
TEST(Swfrun, ScriptsSeeAVirtualFrameClock) {
    swf::MovieBuilder movie(7, {0, 4000, 0, 2000}, 10);
    for (int frame = 1; frame <= 6; ++frame) {
        swf::ActionAssembler a;
        if (frame == 1) {
            // setInterval(function() { trace("tick " + getTimer()); }, 250)
            a.beginFunction("", {});
            // Add2 joins as text because one operand is a string, giving for example "tick 300".
            a.push({swf::PushValue::ofString("tick ")}).emit(swf::ActionCode::GetTime);
            a.emit(swf::ActionCode::Add2).emit(swf::ActionCode::Trace);
            a.endFunction();
            // Storing in a register leaves the function on the stack, so it is popped to keep the
            // stack balanced.
            a.storeRegister(1).emit(swf::ActionCode::Pop);
            // CallFunction takes the name from the top of the stack, then the argument count, then
            // the arguments from first to last. They are pushed in reverse, so the delay goes in
            // before the function.
            a.push({swf::PushValue::ofInteger(250), swf::PushValue::ofRegister(1),
                    swf::PushValue::ofInteger(2), swf::PushValue::ofString("setInterval")});
            a.emit(swf::ActionCode::CallFunction).emit(swf::ActionCode::Pop);
        }
        a.emit(swf::ActionCode::GetTime).emit(swf::ActionCode::Trace);
        auto bytes = a.finish();
        ASSERT_TRUE(bytes.ok());
        movie.doAction(*bytes).showFrame();
    }
    QTemporaryDir dir;
    const QString path = writeMovie(dir, movie);
    const RunResult run = swfrun({"--frames", "6", "--trace", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The interval falls due at 250 and 500, but the clock moves in steps of 100, so the first
    // tick shows at 300. The second shows at 500, not 600, because the next due time counts from
    // 250 and not from the late firing. Ticks come before the script of the same frame.
    EXPECT_EQ(run.out, "0\n100\n200\ntick 300\n300\n400\ntick 500\n500\n");
    EXPECT_EQ(swfrun({"--frames", "6", "--trace", path}).out, run.out);

    // On the wall clock the run takes its five frame intervals.
    const auto started = std::chrono::steady_clock::now();
    // Six frames have five gaps of 100 ms, hence at least 500 ms. There is no upper bound, since
    // process start-up adds to the time.
    const RunResult paced = swfrun({"--frames", "6", "--trace", "--realtime", path});
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(paced.exitCode, 0) << paced.err;
    EXPECT_GE(took, std::chrono::milliseconds(500));
}

// Compiles the source into frame 1 of a two-frame movie on a blue 200 by 100 stage. A compile
// error is recorded as a test failure and an empty script is used, so the caller can carry on.
// Playback that loops back to frame 1 runs the script again unless it calls stop().
swf::MovieBuilder scriptMovie(const std::string& source) {
    swf::MovieBuilder movie(7, {0, 4000, 0, 2000}, 12);
    movie.setBackgroundColor({0, 0, 255});
    auto bytes = ascompiler::compileScript({"frame.as", source});
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().describe());
    movie.doAction(bytes.ok() ? *bytes : std::vector<std::uint8_t>{}).showFrame();
    movie.showFrame();
    return movie;
}

// A movie that asks not to be scaled lays itself out over the picture: Stage.width and height
// are the picture's size, and the stage is drawn unscaled from the top-left corner.
TEST(Swfrun, AnUnscaledMovieFillsThePicture) {
    QTemporaryDir dir;
    const QString movie = writeMovie(
        dir, scriptMovie("Stage.scaleMode = 'noScale'; Stage.align = 'TL';"
                         "trace(Stage.width + 'x' + Stage.height);"
                         "var c = _root.createEmptyMovieClip('c', 1); c.beginFill(0xFF0000);"
                         "c.moveTo(0, 0); c.lineTo(Stage.width, 0);"
                         "c.lineTo(Stage.width, Stage.height); c.lineTo(0, Stage.height);"
                         "c.endFill();"));
    const QString png = dir.filePath("out.png");
    RunResult run = swfrun({"--size", "400x300", "--trace", "--png", png, movie});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "400x300\n");
    QImage image(png);
    ASSERT_EQ(image.size(), QSize(400, 300));
    // The corners are the first and last pixels on each axis. Any blue there would mean that the
    // clip had been scaled or moved, or that Stage reported a smaller size.
    for (QPoint at : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 299), QPoint(399, 299)})
        EXPECT_EQ(image.pixelColor(at), QColor(255, 0, 0)) << at.x() << "," << at.y();
    // Without a size the picture is the stage's, and so is the movie's view.
    run = swfrun({"--trace", movie});
    EXPECT_EQ(run.out, "200x100\n");
}

// XML.load reads files relative to the movie's folder, whatever the working folder, and answers
// on a later frame; a missing file gives onLoad(false).
TEST(Swfrun, MoviesLoadFilesBesideThem) {
    QTemporaryDir dir;
    // Creates both the folder for main.swf and the data folder below it, as writing a file does
    // not create its parents.
    ASSERT_TRUE(QDir(dir.path()).mkpath("movie/data"));
    {
        QFile data(dir.filePath("movie/data/here.xml"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        // These are 37 bytes as stored, the total the script prints: 10 for the opening tag, 16
        // for the text with its five-character entity, 11 for the closing tag. The node value
        // shows the entity decoded.
        data.write("<greeting>hi &amp; welcome</greeting>");
    }
    // The second load starts inside the first one's onLoad, which fixes the order of the output.
    // The load call itself gives true even for the missing file; the failure arrives later through
    // onLoad. The stop() keeps frame 1 from running again while the loads are pending.
    swf::MovieBuilder movie = scriptMovie(
        "stop(); var x = new XML(); var y = new XML();"
        "x.onLoad = function(ok) { trace('here ' + ok + ' ' + this.firstChild.firstChild.nodeValue"
        "  + ' ' + this.getBytesTotal()); trace(y.load('data/missing.xml')); };"
        "y.onLoad = function(ok) { trace('missing ' + ok + ' ' + this.firstChild);"
        "  fscommand('quit'); };"
        "trace(x.load('data/here.xml'));");
    // The 1000 frames are just a ceiling, as the script quits once the second answer is in.
    const RunResult run =
        swfrun({"--frames", "1000", "--trace", writeMovie(dir, movie, "movie/main.swf")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "true\nhere true hi & welcome 37\ntrue\nmissing false null\n");
}

// Recorded cases: trace output until the movie quits (10 frames at most), compared with the
// reference log without its "Warning: " lines.
TEST(Swfrun, TraceMatchesRecordedConformanceCases) {
    const QDir root(QStringLiteral(MOVIEHOST_SHARED_DIR "/conformance/avm1"));
    if (!root.exists()) GTEST_SKIP() << "no conformance data beside the project";
    int compared = 0;
    for (const char* name : {"if", "float"}) {
        QDir group(root.filePath(name));
        for (const QString& entry : group.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString movie = group.filePath(entry + "/main.swf");
            std::ifstream log((group.filePath(entry + "/main.log")).toStdString());
            std::stringstream expected;
            // The prefix is matched at the start of the line, so a warning text further along is
            // kept. Every kept line gets a newline, even if the log's last line had none.
            for (std::string line; std::getline(log, line);)
                if (line.rfind("Warning: ", 0) != 0) expected << line << "\n";
            const RunResult run = swfrun({"--frames", "10", "--trace", movie});
            EXPECT_EQ(run.exitCode, 0) << entry.toStdString();
            EXPECT_EQ(run.out, expected.str()) << entry.toStdString();
            ++compared;
        }
    }
    // Without this the test would pass when the folder exists but holds no cases.
    EXPECT_GT(compared, 0);
}

} // namespace
