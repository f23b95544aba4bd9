// Real programs on the headless runner: AsWing demos, read in place from the shared code folder,
// compiled from a one-line starter and run for two seconds of movie time. Each must finish its
// start-up without an error trace and draw its window: the window's face colour covers a good
// part of the stage.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kBin = QStringLiteral(MOVIEHOST_BINARY_DIR "/bin/");
const QString kAswing = QStringLiteral(MOVIEHOST_SHARED_DIR "/conformance/as2-code/aswing");

struct ToolRun {
    int exitCode = -1;
    QString out;
};

ToolRun run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(kBin + program, arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

struct Demo {
    const char* className;   // in the package test
    const char* doneLine;    // what main traces when it got through
    int minFacePercent = 20; // share of the stage in the window face colour
    // A pure colour only the demo's content paints, and how many pixels of it at least: for a
    // table, the cell icons that its cell class draws.
    QRgb mark = 0;
    int minMarkPixels = 0;
    // For demos that ask not to be scaled and place a window of known size: the window's bottom
    // edge (its top plus its height) in a 640 by 480 view, where it fits whole and unscaled.
    int windowBottom = 0;
};

void PrintTo(const Demo& demo, std::ostream* out) {
    *out << demo.className;
}

class AswingDemo : public testing::TestWithParam<Demo> {};

TEST_P(AswingDemo, StartsWithoutErrorsAndDrawsItsWindow) {
    const Demo demo = GetParam();
    ASSERT_TRUE(QDir(kAswing).exists()) << kAswing.toStdString();
    QTemporaryDir dir;
    const QString starter = dir.filePath("starter.as");
    {
        QFile file(starter);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("import test.%1;\ntest.%1.main();\n").arg(demo.className).toUtf8());
    }
    const QString movie = dir.filePath("demo.swf"), picture = dir.filePath("demo.png");
    const ToolRun compiled = run("ascompile", {"--movie", "-I", kAswing + "/src", "-I",
                                               kAswing + "/tst", "-o", movie, starter});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.out.toStdString();

    QStringList arguments = {"--frames", "24", "--trace", "--png", picture, movie};
    if (demo.windowBottom) arguments << "--size" << "640x480";
    const ToolRun ran = run("swfrun", arguments);
    ASSERT_EQ(ran.exitCode, 0) << ran.out.toStdString();
    EXPECT_TRUE(ran.out.contains(demo.doneLine)) << ran.out.toStdString();
    // AsWing's own complaints ("Logic Error, ...", "cannot put ...", "... Failed!!"), the demos'
    // "error : ..." and the runner's "Error: ..." all carry one of these.
    for (const char* bad : {"rror", "cannot", "Failed"})
        EXPECT_FALSE(ran.out.contains(QString(bad))) << bad << " in\n" << ran.out.toStdString();

    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    // The look and feel paints window faces and panels in one grey; a blank or mis-drawn stage
    // has next to none of it.
    const auto near = [](const QColor& c, int r, int g, int b) {
        return std::abs(c.red() - r) <= 3 && std::abs(c.green() - g) <= 3 &&
               std::abs(c.blue() - b) <= 3;
    };
    qint64 face = 0, marks = 0;
    int lowestWindowRow = -1; // the last row where at least 300 pixels are not the stage colour
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0, drawn = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (near(c, 204, 204, 204)) ++face;
            if (c != image.pixelColor(0, y) && ++drawn == 300) lowestWindowRow = y;
            if (demo.minMarkPixels > 0 &&
                near(c, qRed(demo.mark), qGreen(demo.mark), qBlue(demo.mark)))
                ++marks;
        }
    EXPECT_GT(face * 100 / (qint64(image.width()) * image.height()), demo.minFacePercent)
        << "window face pixels: " << face;
    EXPECT_GE(marks, demo.minMarkPixels) << "content mark pixels";
    // Unscaled, the window ends at its bottom edge, give or take its shadow; scaled to the view
    // it would run past the picture's foot and be cut there.
    if (demo.windowBottom) {
        EXPECT_LE(lowestWindowRow, demo.windowBottom + 3);
        EXPECT_GE(lowestWindowRow, demo.windowBottom - 3);
    }
}

// The markup demo builds its window from a document it loads from ../res/test.xml beside the
// movie; the code folder has no such document. With one of our own there, the window it
// describes is made, shown and moved; without it, the load fails on a later frame and nothing is
// drawn, with no error.
TEST(AswingMarkupDemo, BuildsTheWindowItsLoadedDocumentDescribes) {
    ASSERT_TRUE(QDir(kAswing).exists()) << kAswing.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("bin") && QDir(dir.path()).mkpath("res"));
    const auto write = [&](const QString& path, const QByteArray& text) {
        QFile file(dir.filePath(path));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    ASSERT_TRUE(write("starter.as", "import test.AwmlTest;\ntest.AwmlTest.main();\n"));
    const QString movie = dir.filePath("bin/demo.swf");
    const ToolRun compiled =
        run("ascompile", {"--movie", "-I", kAswing + "/src", "-I", kAswing + "/tst", "-o", movie,
                          dir.filePath("starter.as")});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.out.toStdString();

    const QString picture = dir.filePath("demo.png");
    const QStringList arguments = {"--frames", "24", "--trace", "--size", "640x480",
                                   "--png",    picture, movie};
    const ToolRun missing = run("swfrun", arguments);
    ASSERT_EQ(missing.exitCode, 0) << missing.out.toStdString();
    EXPECT_TRUE(missing.out.contains("try AwmlTest")) << missing.out.toStdString();
    EXPECT_FALSE(missing.out.contains("done AwmlTest")) << missing.out.toStdString();
    EXPECT_FALSE(missing.out.contains("rror")) << missing.out.toStdString();

    ASSERT_TRUE(write("res/test.xml",
                      "<?xml version=\"1.0\"?>\n<aswing>\n  <frame id=\"mainFrame\" "
                      "title=\"Markup\" x=\"0\" y=\"0\" width=\"300\" height=\"200\">\n"
                      "  </frame>\n</aswing>\n"));
    const ToolRun loaded = run("swfrun", arguments);
    ASSERT_EQ(loaded.exitCode, 0) << loaded.out.toStdString();
    EXPECT_TRUE(loaded.out.contains("done AwmlTest")) << loaded.out.toStdString();
    EXPECT_FALSE(loaded.out.contains("rror")) << loaded.out.toStdString();

    // The 300 by 200 window, moved to (200, 200) of the stage: the face colour fills most of
    // that square and nothing of the stage's top left corner.
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    const auto faceShare = [&](const QRect& area) {
        qint64 face = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                face += std::abs(c.red() - 204) <= 3 && std::abs(c.green() - 204) <= 3 &&
                        std::abs(c.blue() - 204) <= 3;
            }
        return face * 100 / (qint64(area.width()) * area.height());
    };
    EXPECT_EQ(faceShare(QRect(0, 0, 150, 150)), 0);
    EXPECT_GT(faceShare(image.rect()), 10);
}

// A subset that keeps the run short: frames with scroll panes (two in a view larger than the
// stage, where they lay themselves out unscaled), combo boxes, labels with fonts,
// text fields, an accordion, and a table whose cells (made from a class held in a field) cover
// the window face and paint blue squares, and a text area styled by a parsed style sheet (one
// class paints its headline green).
INSTANTIATE_TEST_SUITE_P(
    Demos, AswingDemo,
    testing::Values(Demo{"FrameTest", "done FrameTest", 20, 0, 0, 450},
                    Demo{"AccordionTest", "done AccordionTest", 20, 0, 0, 450},
                    // The tab bar's tabs, the first with a green icon of 30 by 20 pixels.
                    Demo{"TabbedPaneTest", "done TabbedPaneTest", 20, qRgb(0, 255, 0), 550, 450},
                    Demo{"ComboBoxTest", "done ComboBoxTest"},
                    Demo{"LabelTest", "done LabelTest"},
                    Demo{"TextFieldTest", "done TextFieldTest"},
                    Demo{"TableTest", "done TableTest", 1, qRgb(0, 0, 255), 600},
                    // Its main traces the name of the demo it was copied from.
                    Demo{"TextTest", "done LabelTest", 10, qRgb(0, 255, 0), 120}),
    [](const testing::TestParamInfo<Demo>& info) { return std::string(info.param.className); });

} // namespace
