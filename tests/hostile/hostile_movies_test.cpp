// Hostile movies against the whole player: read, run for frames with input, drawn offscreen.
// Each must end within the script time limit plus a second, stay below the memory caps, say
// what stopped it, and never crash. The movies are made here; nothing large is stored.

#include "base/sanitizer.h"
#include "compiler/compiler.h"
#include "engine/binding/create_script_host.h"
#include "engine/display/input_model.h"
#include "engine/display/library.h"
#include "engine/display/player.h"
#include "engine/display/script_host.h"
#include "engine/render/renderer.h"
#include "swf/builder.h"
#include "swf/reader.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Small caps keep the table fast; the defaults are the same code with larger numbers.
constexpr double kTimeoutSeconds = 0.5;
// Each play() call hands these two caps to the script host. 64 MB holds everything the script
// keeps alive.
constexpr std::size_t kHeapBytes = std::size_t(64) << 20;
// 4 MB is 2^22 bytes, so a string that starts at one character and doubles gets there after about
// 22 rounds.
constexpr std::size_t kStringBytes = std::size_t(4) << 20;
// Growth of the resident set a case may cause: the heap cap, the largest string and what the
// collector and the allocator keep around them, far below what an unbounded run takes.
constexpr std::size_t kResidentGrowthLimit = std::size_t(400) << 20;

// Uses EXPECT, not ASSERT, because an ASSERT can't be used in a function that returns a value. A
// script that fails to compile therefore marks the test failed and goes on with empty bytes.
Bytes compiled(const std::string& source) {
    auto bytes = ascompiler::compileScript({"hostile.as", source});
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().describe());
    return bytes.ok() ? *bytes : Bytes{};
}

Bytes written(const swf::MovieBuilder& movie) {
    auto bytes = movie.write();
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? *bytes : Bytes{};
}

// The hostile script in frame 1; frame 2 shows that the movie went on.
Bytes scriptMovie(const std::string& source) {
    // The stage is given in twips, 20 to a pixel, so 2000 is 100 pixels, the size of the image
    // that play() draws on.
    swf::MovieBuilder movie(7, {0, 2000, 0, 2000}, 12);
    movie.doAction(compiled(source)).showFrame();
    // The quit command reaches the URL handler in play() and ends its frame loop. Without it the
    // two-frame movie would loop back to frame 1 and run the hostile script again.
    movie.doAction(compiled("trace('frame 2 runs'); fscommand('quit');")).showFrame();
    return written(movie);
}

// `size` zero bytes as one zlib stream, made in slices so the zeros are never all in memory.
Bytes zlibZeros(std::size_t size) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 1), Z_OK);
    // One megabyte of zeros serves every slice; a 3 MB request feeds it three times, and only the
    // third call passes Z_FINISH.
    const std::vector<std::uint8_t> zeros(1 << 20, 0);
    Bytes out;
    std::vector<std::uint8_t> buffer(1 << 16);
    std::size_t left = size;
    int flush = Z_NO_FLUSH;
    do {
        const std::size_t slice = std::min(left, zeros.size());
        // The cast only satisfies zlib's non-const input pointer; deflate reads the input and does
        // not write to it.
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = uInt(slice);
        left -= slice;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled output buffer means deflate may hold more output, so it is called
        // again for the same slice until some room is left over.
        do {
            stream.next_out = buffer.data();
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.insert(out.end(), buffer.begin(), buffer.end() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// A "CWS" file declaring `declared` bytes whose stream inflates to `inflated` zeros.
Bytes inflateBomb(std::uint32_t declared, std::size_t inflated) {
    // The header is the signature, a version byte and the uncompressed length, low byte first. A
    // declared length of 1 << 20 is stored as 00 00 10 00. The declared length and the real size
    // of the stream are set independently, so either can be the larger.
    Bytes file = {'C',
                  'W',
                  'S',
                  7,
                  std::uint8_t(declared),
                  std::uint8_t(declared >> 8),
                  std::uint8_t(declared >> 16),
                  std::uint8_t(declared >> 24)};
    Bytes stream = zlibZeros(inflated);
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// A real movie compressed, but declaring a length past the cap.
Bytes compressedClaimingTooMuch() {
    // Takes the builder's output as uncompressed: the first eight bytes stay a plain header and
    // everything after them is compressed.
    Bytes plain = scriptMovie("trace('never read');");
    // compressBound gives the worst-case size for the buffer. compress2 then overwrites the
    // variable with the real size, and only that many bytes are appended to the file.
    uLongf size = compressBound(uLong(plain.size() - 8));
    Bytes file(plain.begin(), plain.begin() + 8);
    file[0] = 'C';
    // All four length bytes at 0xFF declare 4294967295 bytes, while the stream itself is intact
    // and small.
    file[4] = file[5] = file[6] = file[7] = 0xFF;
    Bytes stream(size);
    compress2(stream.data(), &size, plain.data() + 8, uLong(plain.size() - 8), 6);
    file.insert(file.end(), stream.begin(), stream.begin() + std::ptrdiff_t(size));
    return file;
}

// Twenty 8192 x 8192 lossless bitmaps (one stream of zeros shared by all): the first fits the
// movie's pixel budget but is never shown, so never decoded; the last is shown, refused.
Bytes hugeBitmaps() {
    swf::MovieBuilder movie(7, {0, 2000, 0, 2000}, 12);
    // The bitmaps get explicit ids 1000 to 1019; the id of the shape further down is chosen by the
    // builder.
    const std::uint16_t side = 8192, firstId = 1000, count = 20;
    // 8192 x 8192 pixels of four bytes are 256 MB once inflated, for each bitmap, yet the zeros
    // compress to a tiny part of that.
    const Bytes pixels = zlibZeros(std::size_t(side) * side * 4);
    for (std::uint16_t i = 0; i < count; ++i) {
        swf::DefineBitsLossless bits;
        bits.id = std::uint16_t(firstId + i);
        bits.format = swf::LosslessFormat::Rgb32;
        bits.width = bits.height = side;
        bits.zlibData = pixels;
        movie.addTag(swf::Tag{std::uint16_t(swf::TagCode::DefineBitsLossless2),
                              swf::HeaderForm::Auto, 0, std::move(bits)});
    }
    // The list holds just the last bitmap, id 1019, which lands at depth 20. Add ids here to show
    // more of them; a bitmap counts as shown only through a shape that fills with it.
    for (std::uint16_t bitmap : {std::uint16_t(firstId + count - 1)}) {
        swf::ShapeBuilder shape;
        shape.setFill0(shape.addBitmapFill(bitmap, swf::Matrix::scaling(0.1, 0.1)))
            .rectangle(0, 0, 1000, 2000);
        const std::uint16_t id = movie.defineShape(shape);
        movie.place({.depth = std::uint16_t(bitmap - firstId + 1), .characterId = id});
    }
    movie.showFrame();
    return written(movie);
}

// A small movie with a script, shapes, a sprite and text, damaged in many deterministic ways:
// cut short, bytes overwritten, lengths made to lie.
std::vector<Bytes> damagedMovies() {
    // The undamaged movie nests a shape in a sprite and places that sprite under a name the script
    // uses, so damage can hit definitions, placements, names and bytecode alike.
    swf::MovieBuilder movie(7, {0, 2000, 0, 2000}, 12);
    swf::ShapeBuilder box;
    box.setFill0(box.addSolidFill({255, 0, 0, 255})).rectangle(0, 0, 1000, 1000);
    const std::uint16_t shape = movie.defineShape(box);
    swf::TimelineBuilder sprite;
    sprite.place({.depth = 1, .characterId = shape}).showFrame();
    const std::uint16_t clip = movie.defineSprite(sprite);
    movie.place({.depth = 1, .characterId = clip, .name = "clip"});
    movie.doAction(compiled("var n = 0; clip.onEnterFrame = function() { n++; trace(n); };"))
        .showFrame()
        .showFrame();
    const Bytes whole = written(movie);
    std::vector<Bytes> damaged;
    // The cuts leave 8, 15, 22 and so on bytes: the shortest file is a bare header, and the whole
    // movie is never among them.
    for (std::size_t cut = 8; cut < whole.size(); cut += 7)
        damaged.emplace_back(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
    // A fixed seed gives the same damaged files on every run, so a failure can be repeated. The
    // unsigned arithmetic below wraps by definition.
    std::uint32_t random = 12345;
    for (int i = 0; i < 200; ++i) {
        Bytes bytes = whole;
        for (int flips = 0; flips < 1 + i % 4; ++flips) {
            random = random * 1103515245u + 12345u;
            // The low bits of such a generator repeat quickly, hence the shift. The offset of 8
            // keeps the header intact, so the damage falls on the content behind it.
            const std::size_t at = 8 + (random >> 8) % (bytes.size() - 8);
            // The file's number picks the kind of damage: 0xFF, zero or a random byte. File 5, for
            // example, gets two overwrites (1 + 5 % 4) with random bytes (5 % 3 is 2).
            bytes[at] = std::uint8_t(i % 3 == 0 ? 0xFF : i % 3 == 1 ? 0x00 : random >> 24);
        }
        damaged.push_back(std::move(bytes));
    }
    return damaged;
}

// VmHWM is the highest resident size so far, in kB. stoull skips the blanks after the
// six-character label and stops at the unit. Returns 0 where the entry can't be read.
std::size_t residentPeakBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// Starts a fresh peak measurement; false where the system does not allow it.
bool resetResidentPeak() {
    // On Linux, writing 5 here sets the peak back to the current resident size. The flush forces
    // the write out so that a refusal shows in the stream state; a failed open also gives false.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

struct Outcome {
    std::vector<std::string> messages; // trace lines, the reading error, refused bitmaps
    double seconds = 0;
    std::size_t residentGrowth = 0;
    // False when the peak could not be reset. Growth would then be counted from the peak of an
    // earlier case and come out too small, so expectBounded ignores it.
    bool measured = false;
};

// Reads, loads, runs `frames` frames with mouse and key input, and draws each one.
Outcome play(const Bytes& file, int frames = 4) {
    Outcome outcome;
    // The reset must come before the first reading, or that reading would still hold the peak of
    // the previous case.
    outcome.measured = resetResidentPeak();
    const std::size_t before = residentPeakBytes();
    const auto start = std::chrono::steady_clock::now();
    {
        // A damaged file can yield both an error and the part that was read, and both are used.
        // The block around this makes the player and movie go away before the clock is stopped, so
        // tearing them down counts towards the time.
        swf::PartialMovie read = swf::readMoviePartially(file);
        if (read.error) outcome.messages.push_back(read.error->describe());
        auto movie = std::make_shared<const swf::Movie>(std::move(read.movie));
        display::Player player;
        avm1::ScriptHostOptions options;
        // The trace lines go straight into the outcome, which is declared before the player and so
        // outlives the callback.
        options.trace = [&](std::string_view line) { outcome.messages.emplace_back(line); };
        options.timeoutSeconds = kTimeoutSeconds;
        options.heapBytes = kHeapBytes;
        options.maxStringBytes = kStringBytes;
        player.attachScriptHost(avm1::createScriptHost(player, std::move(options)));
        bool quit = false;
        player.setUrlRequestHandler([&](const std::string& url, const std::string&) {
            if (url.find("quit") != std::string::npos) quit = true;
        });
        // A file without a single tag has nothing to play; it skips the frames and is still timed.
        if (!movie->tags.empty() && player.load(movie)) {
            for (const std::string& refused : player.library().refusedBitmaps)
                outcome.messages.push_back(refused);
            QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
            // Each round sends input, draws the current state and then advances, so what load()
            // left is drawn before the first advance. The mouse moves to x = 0, 10, 20 and 30,
            // while the click stays in the middle of the stage.
            for (int frame = 0; frame < frames && !quit; ++frame) {
                player.input().mouseMove({double(10 * frame), 50});
                player.input().mouseDown({50, 50});
                player.input().mouseUp({50, 50});
                player.input().keyDown({display::key::kSpace, ' '});
                player.input().keyUp({display::key::kSpace, ' '});
                image.fill(Qt::white);
                QPainter painter(&image);
                render::drawPlayer(painter, player, {}, QSizeF(image.size()));
                painter.end();
                player.advanceFrame();
            }
        }
    }
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t after = residentPeakBytes();
    // The sizes are unsigned, so a plain subtraction would wrap to a huge number if the second
    // reading were lower. As the reading is a peak, memory already freed by now still counts.
    outcome.residentGrowth = after > before ? after - before : 0;
    return outcome;
}

bool mentions(const Outcome& outcome, std::string_view word) {
    for (const std::string& m : outcome.messages)
        if (m.find(word) != std::string::npos) return true;
    return false;
}

std::string joined(const Outcome& outcome) {
    std::string all;
    // Each message is cut to 200 characters, since a hostile script may trace a string of
    // megabytes into the failure text.
    for (const std::string& m : outcome.messages)
        all += (all.empty() ? "" : " | ") + m.substr(0, 200);
    return all;
}

struct Case {
    const char* name;
    // A maker, not the bytes: a case's movie is built only when its turn comes, so the table does
    // not hold all the large files at once.
    std::function<Bytes()> movie;
    // What stops it: one of these words appears in the messages (empty: any outcome).
    std::vector<const char*> stoppedBy;
    // Exact lines the case must print (results the reference gives), in order, if any.
    std::vector<std::string> prints;
    bool goesOn = true; // frame 2 runs after the hostile frame
};

void expectBounded(const Case& c, const Outcome& outcome) {
    // The time limit holds per script; a case runs at most a few scripts.
    EXPECT_LT(outcome.seconds, 2 * kTimeoutSeconds + 1.0) << c.name;
    // AddressSanitizer's own bookkeeping and its delayed frees swell the resident size, so the
    // limit would say nothing about the player there.
    if (outcome.measured && !base::kAddressSanitizer) {
        EXPECT_LT(outcome.residentGrowth, kResidentGrowthLimit)
            << c.name << ": resident memory grew by " << (outcome.residentGrowth >> 20) << " MB";
    }
}

TEST(HostileMovies, EndBoundedWithAClearMessage) {
    // The fields are filled by position, so a case that sets a later one writes {} for those it
    // skips.
    const Case cases[] = {
        {"endless loop", [] { return scriptMovie("while (true) { }"); }, {"seconds"}},
        {"string doubling",
         [] { return scriptMovie("var s = 'x'; while (true) { s = s + s; }"); },
         {"string longer"}},
        {"string doubling in a function through +=",
         [] { return scriptMovie("function f() { var s = 'x'; while (true) s += s; } f();"); },
         {"string longer"}},
        {"string doubling through join",
         [] { return scriptMovie("var s = 'xx'; while (true) { s = [s, s].join(s); }"); },
         {"string longer"}},
        {"endless allocation kept alive",
         [] { return scriptMovie("var keep = []; while (true) keep.push([1, 2, 3, 4, 5, 6]);"); },
         {"memory", "seconds"}},
        {"endless garbage in a frame script",
         [] { return scriptMovie("while (true) { var a = [1, 2, 3]; var o = {x: a}; }"); },
         {"seconds"}},
        {"endless garbage inside one call",
         [] { return scriptMovie("function f() { while (true) { var a = [1, 2, 3]; } } f();"); },
         {"seconds", "memory"}},
        {"deep recursion at the largest recursion limit",
         [] {
             // Built by hand because scriptMovie sets no limits. The movie asks for a recursion
             // depth of 65535, the largest 16-bit value, and for 15 seconds, yet must still end
             // within the two seconds of expectBounded.
             swf::MovieBuilder movie(7, {0, 2000, 0, 2000}, 12);
             movie.scriptLimits(65535, 15);
             movie.doAction(compiled("function f(n) { return f(n + 1) + 1; } f(0);")).showFrame();
             movie.doAction(compiled("trace('frame 2 runs'); fscommand('quit');")).showFrame();
             return written(movie);
         },
         {"deep", "nested"}},
        {"huge sparse array",
         [] {
             // Writing index 100000000 makes the length 100000001, the push makes it 100000002,
             // and 1 + 2 gives the 3. Only two elements exist, so for-in counts 2. The seven lines
             // must come first, so the memory message can only come from the final sort.
             return scriptMovie("var a = []; a[100000000] = 1; trace(a.length); a.push(2); "
                                "trace(a.length); trace(a[100000000] + a[100000001]); "
                                "trace(a[5]); var n = 0; for (var k in a) n++; trace(n); "
                                "a.length = 3; trace(a.length + ' ' + a[100000000]);"
                                "a[4294967294] = 'top'; trace(a.length); a.sort();");
         },
         {"memory"},
         {"100000001", "100000002", "3", "undefined", "2", "3 undefined", "4294967295"}},
        {"huge sparse array to text",
         [] { return scriptMovie("var a = new Array(4294967295); trace(a.length); trace(a);"); },
         {"string longer"},
         {"4294967295"}},
        {"huge Array constructor then splice",
         [] { return scriptMovie("var a = new Array(400000000); a.splice(1, 1);"); },
         {"memory"}},
        {"a million properties",
         [] {
             // Finishing is as good as being stopped here: the printed count is one of the
             // accepted words, beside the time and memory limits.
             return scriptMovie("var o = {}; for (var i = 0; i < 1000000; i++) o['p' + i] = i; "
                                "var n = 0; for (var k in o) n++; trace(n);");
         },
         {"seconds", "memory", "1000000"}},
        {"sort with a comparator that never returns",
         [] {
             // The endless loop runs inside a function that sort itself calls, so the time limit
             // has to reach through the built-in method.
             return scriptMovie("var a = []; for (var i = 0; i < 100; i++) a.push(i); "
                                "a.sort(function(x, y) { while (true) {} });");
         },
         {"seconds"}},
        {"cyclic prototypes",
         [] {
             // The chain runs from a to b and back and never meets Object's prototype, so the
             // lookup gives undefined and instanceof gives false. The walk must notice the cycle
             // to end at all.
             return scriptMovie("var a = {}; var b = {}; a.__proto__ = b; b.__proto__ = a; "
                                "trace(a.missing); trace(a instanceof Object); var n = 0; "
                                "for (var k in a) n++; trace(n);");
         },
         {},
         {"undefined", "false", "0"}},
        {"cyclic arrays to text",
         [] {
             // An array met again while it is being turned into text adds nothing. With a = [1, a,
             // b] and b = [2, a], a prints 1, then nothing, then b as "2,", which makes "1,,2,".
             return scriptMovie("var a = [1]; a.push(a); trace(a); trace(a.join('-')); "
                                "trace(String(a)); var b = [2, a]; a.push(b); trace(a); trace(b);");
         },
         {},
         {"1,", "1-", "1,", "1,,2,", "2,1,,"}},
        {"arrays nested five thousand deep to text",
         [] {
             return scriptMovie("var b = []; for (var i = 0; i < 5000; i++) b = [b]; trace(b);");
         },
         {"nested calls"}},
        {"toString calling itself through String()",
         [] {
             // String(this) calls the same toString again, so the recursion alternates between
             // script and built-in code.
             return scriptMovie(
                 "var o = {}; o.toString = function() { return String(this) + 'x'; }; trace(o);");
         },
         {"recursion", "nested"}},
        {"clips nested a hundred thousand deep",
         [] {
             // However deep the nest gets before a limit stops the loop, the player must still
             // draw and destroy it, and frame 2 must still run.
             return scriptMovie("var c = _root; for (var i = 0; i < 100000; i++) "
                                "c = c.createEmptyMovieClip('c', 1); trace(c._target.length > 0);"
                                "c.lineStyle(1, 0); c.lineTo(10, 10);");
         },
         {}},
        {"compressed movie declaring 4 GB",
         [] { return inflateBomb(0xFFFFFFFF, 3 << 20); },
         {"limit of 256 MB"},
         {},
         false},
        {"compressed real movie declaring 4 GB",
         compressedClaimingTooMuch,
         {"limit of 256 MB"},
         {},
         false},
        {"compressed stream longer than declared",
         [] { return inflateBomb(1 << 20, 64 << 20); },
         {},
         {},
         false},
        {"twenty 8192 x 8192 bitmaps", hugeBitmaps, {"passes the movie's limit"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The movie is built before play() starts its clock and resets the peak, so the cost of
        // making it is not charged to the player.
        const Outcome outcome = play(c.movie());
        expectBounded(c, outcome);
        if (!c.stoppedBy.empty()) {
            bool said = false;
            for (const char* word : c.stoppedBy)
                said = said || mentions(outcome, word);
            EXPECT_TRUE(said) << c.name << ": " << joined(outcome);
        }
        if (!c.prints.empty()) {
            // Compares only the leading messages, so a later error line does no harm. The minimum
            // keeps the range inside the list when fewer came; the comparison then fails and shows
            // what is missing.
            std::vector<std::string> printed(
                outcome.messages.begin(),
                outcome.messages.begin() +
                    std::ptrdiff_t(std::min(c.prints.size(), outcome.messages.size())));
            EXPECT_EQ(printed, c.prints) << c.name;
        }
        if (c.goesOn) {
            EXPECT_TRUE(mentions(outcome, "frame 2 runs")) << c.name << ": " << joined(outcome);
        }
    }
}

TEST(HostileMovies, DamagedTagsLoadCleanlyOrNotAtAll) {
    const auto start = std::chrono::steady_clock::now();
    for (const Bytes& file : damagedMovies()) {
        // No message is expected, as some damage changes nothing that matters; the check is that
        // each file ends in time and without a crash.
        const Outcome outcome = play(file, 3);
        EXPECT_LT(outcome.seconds, 2 * kTimeoutSeconds + 1.0);
    }
    // Two hundred and more small movies; none may take long.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 60);
}

} // namespace

int main(int argc, char** argv) {
    // Drawing text with QPainter needs the application object, so it is created before any test
    // runs. It also removes Qt's own options from the arguments before GoogleTest reads them.
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
