// The actions the compiler chooses, read back as a listing: the player's dedicated actions for
// built-in functions, registers in functions, the constant pool and branch layout.

#include "swf/instruction.h"
#include "tests/compiler/script_runner.h"

#include <gtest/gtest.h>

namespace {

using compiler_test::compileToListing;

struct Case {
    const char* source;
    const char* listing;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failing case is then shown by its script instead of by the bytes of two pointers.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.source;
}

class CompilerListing : public testing::TestWithParam<Case> {};

// The whole listing is compared, so an extra, missing or reordered action fails the case too.
TEST_P(CompilerListing, EmitsExpectedActions) {
    EXPECT_EQ(compileToListing(GetParam().source), GetParam().listing);
}

// Arguments known at compile time allow the compact action: fscommand('quit') is one GetURL, while
// a command held in a variable is joined at run time and goes through GetURL2. Frames count from 1
// in a script and from 0 in the action, so gotoAndPlay(3) gives GotoFrame 2, and Play follows
// because GotoFrame leaves the clip stopped. duplicateMovieClip adds 16384 to the depth, so 3
// becomes 16387. startDrag without bounds still pushes a 0 in their place, which tells the action
// that no four bounds lie below it.
INSTANTIATE_TEST_SUITE_P(
    Builtins, CompilerListing,
    testing::Values(
        Case{"fscommand('ShowMsg', '');", "GetURL \"FSCommand:ShowMsg\" \"\""},
        Case{"fscommand('quit');", "GetURL \"FSCommand:quit\" \"\""},
        Case{"fscommand(cmd, 'x');",
             "Push \"FSCommand:\", \"cmd\"\nGetVariable\nStringAdd\nPush \"x\"\nGetURL2 method 0"},
        Case{"getURL('http://a', '_blank');", "GetURL \"http://a\" \"_blank\""},
        Case{"getURL(u, '_self', 'POST');",
             "Push \"u\"\nGetVariable\nPush \"_self\"\nGetURL2 method 2"},
        Case{"loadMovie('m.swf', '_root.holder');",
             "Push \"m.swf\", \"_root.holder\"\nGetURL2 method 0 target"},
        Case{"loadVariables('v.txt', this, 'GET');",
             "Push \"v.txt\", \"this\"\nGetVariable\nGetURL2 method 1 target variables"},
        Case{"loadMovieNum('m.swf', 2);", "Push \"m.swf\", \"_level\", 2\nAdd2\nGetURL2 method 0"},
        Case{"unloadMovie(clip);", "Push \"\", \"clip\"\nGetVariable\nGetURL2 method 0 target"},
        Case{"gotoAndPlay(3); gotoAndStop(1);", "GotoFrame 2\nPlay\nGotoFrame 0"},
        Case{"gotoAndStop('intro'); gotoAndPlay('Scene 1', 'loop');",
             "GoToLabel \"intro\"\nGoToLabel \"loop\"\nPlay"},
        Case{"gotoAndPlay(n + 1);", "Push \"n\"\nGetVariable\nPush 1\nAdd2\nGotoFrame2 play"},
        Case{"play(); stop(); nextFrame(); prevFrame(); stopAllSounds(); toggleHighQuality();",
             "Play\nStop\nNextFrame\nPreviousFrame\nStopSounds\nToggleQuality"},
        Case{"trace(getTimer() + random(5) + int(2.5));",
             "GetTime\nPush 5\nRandomNumber\nAdd2\nPush 2.5\nToInteger\nAdd2\nTrace"},
        Case{"x = chr(65) + ord('A') + mbchr(66) + mbord('B');",
             "Push \"x\", 65\nAsciiToChar\nPush \"A\"\nCharToAscii\nAdd2\nPush 66\n"
             "MBAsciiToChar\nAdd2\nPush \"B\"\nMBCharToAscii\nAdd2\nSetVariable"},
        Case{"x = length(s) + mblength(s);",
             "Push \"x\", \"s\"\nGetVariable\nStringLength\nPush \"s\"\nGetVariable\n"
             "MBStringLength\nAdd2\nSetVariable"},
        Case{"x = substring('abc', 2, 1) + mbsubstring('abc', 1, 1);",
             "Push \"x\", \"abc\", 2, 1\nStringExtract\nPush \"abc\", 1, 1\nMBStringExtract\n"
             "Add2\nSetVariable"},
        Case{"x = eval('a' + n); set('b', 1);",
             "Push \"x\", \"a\", \"n\"\nGetVariable\nAdd2\nGetVariable\nSetVariable\n"
             "Push \"b\", 1\nSetVariable"},
        Case{"trace(targetPath(this));", "Push \"this\"\nGetVariable\nTargetPath\nTrace"},
        Case{"setProperty('/box', _alpha, 50); trace(getProperty(box, _visible));",
             "Push \"/box\", 6, 50\nSetProperty\nPush \"box\"\nGetVariable\nPush 7\n"
             "GetProperty\nTrace"},
        Case{"duplicateMovieClip('a', 'b', 3); removeMovieClip('b');",
             "Push \"a\", \"b\", 16387\nCloneSprite\nPush \"b\"\nRemoveSprite"},
        Case{"startDrag('d'); startDrag('d', true, 0, 1, 2, 3); stopDrag();",
             "Push 0, 0, \"d\"\nStartDrag\nPush 0, 1, 2, 3, 1, true, \"d\"\nStartDrag\nEndDrag"},
        Case{"tellTarget('/clip') { stop(); }", "SetTarget \"/clip\"\nStop\nSetTarget \"\""},
        Case{"call('/a:label');", "Push \"/a:label\"\nCall"}));

// Register 0 isn't given out, so a count of 4 means registers 1 to 3 are in use. Flags 0x002a
// suppress this, arguments and super; 0x0069 preloads this and _root and suppresses the other two.
// The size is the body in bytes: in the first case 5 + 4 + 1 + 7 + 1 + 1 = 19. An outer body
// includes the inner function: 12 bytes before it, 11 for its header, 8 for its body and 1 for
// Return make 32.
INSTANTIATE_TEST_SUITE_P(
    Functions, CompilerListing,
    testing::Values(
        // Parameters and locals in registers; nothing preloaded that is not used.
        Case{"function f(a, b) { var c = a; return c + b; }",
             "DefineFunction2 f(r1:a, r2:b) registers 4 flags 0x002a size 19\n"
             "Push r:1\nStoreRegister 3\nPop\nPush r:3, r:2\nAdd2\nReturn"},
        // Only `this` and `_root` are used: they take registers 1 and 2 in the fixed order.
        Case{"var f = function(x) { return this.k + _root.k + x; };",
             "Push \"f\"\nDefineFunction2 (r3:x) registers 4 flags 0x0069 size 26\n"
             "Push r:1, \"k\"\nGetMember\nPush r:2, \"k\"\nGetMember\nAdd2\nPush r:3\nAdd2\n"
             "Return\nSetVariable"},
        // A local that an inner function reads stays a named variable.
        Case{"function f() { var x = 1; return function() { return x; }; }",
             "DefineFunction2 f() registers 1 flags 0x002a size 32\n"
             "Push \"x\", 1\nDefineLocal\n"
             "DefineFunction2 () registers 1 flags 0x002a size 8\nPush \"x\"\nGetVariable\nReturn\n"
             "Return"},
        // eval looks names up at run time: no registers, nothing suppressed.
        Case{"function f(a) { return eval('a'); }",
             "DefineFunction2 f(a) registers 1 flags 0x0000 size 8\n"
             "Push \"a\"\nGetVariable\nReturn"}));

// If jumps when the value is true, so `if (a)` needs a Not to jump over its body. In `while
// (!done)` the two negations cancel, and done itself leaves the loop. `a && b` duplicates a before
// the test: when a is false the copy left on the stack is the result, otherwise Pop drops it and b
// takes its place.
INSTANTIATE_TEST_SUITE_P(
    ControlFlow, CompilerListing,
    testing::Values(
        Case{"if (a) b(); else c();",
             "Push \"a\"\nGetVariable\nNot\nIf L1\nPush 0, \"b\"\nCallFunction\nPop\nJump L2\n"
             "L1: Push 0, \"c\"\nCallFunction\nPop\nL2:"},
        Case{"while (!done) step();",
             "L1: Push \"done\"\nGetVariable\nIf L2\nPush 0, \"step\"\nCallFunction\nPop\n"
             "Jump L1\nL2:"},
        Case{"x = a && b;",
             "Push \"x\", \"a\"\nGetVariable\nPushDuplicate\nNot\nIf L1\nPop\nPush \"b\"\n"
             "GetVariable\nL1: SetVariable"}));

TEST(CompilerListing, StringsShareOneConstantPoolMostUsedFirst) {
    // The text 'b' and the variable b share one entry. It is used four times and "a" twice, so "b"
    // gets index 0 although "a" is pushed first.
    auto bytes = ascompiler::compileScript({"pool.as", "a = 'b'; b = b + a; trace(b);"});
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    EXPECT_EQ(compiler_test::disassemble(*bytes),
              "ConstantPool \"b\", \"a\"\nPush c:1, c:0\nSetVariable\nPush c:0, c:0\nGetVariable\n"
              "Push c:1\nGetVariable\nAdd2\nSetVariable\nPush c:0\nGetVariable\nTrace");
}

TEST(CompilerListing, MethodsPreloadOnlyWhatTheyUse) {
    auto compiled = ascompiler::compileClasses({{"P.as", R"as(
class P extends Object {
    var v;
    var list = [];
    function plain(a) { return a; }
    function member() { return v; }
    function parent() { return super.toString(); }
}
)as"}});
    ASSERT_TRUE(compiled.ok()) << compiled.error().message;
    auto decoded = swf::decodeActions(compiled->front().actions);
    ASSERT_TRUE(decoded.ok());
    std::vector<std::string> functions;
    // The functions come in the order they are defined, with the constructor first. P declares
    // none, so that one is made by the compiler.
    for (const swf::Instruction& instruction : *decoded) {
        if (const auto* function = instruction.as<swf::DefineFunction2Operands>()) {
            char flags[8];
            std::snprintf(flags, sizeof flags, "%04x", function->flags);
            functions.push_back(flags);
        }
    }
    // The constructor calls super() and makes `list` per instance: this and super. `plain` needs
    // neither; `member` reads v through this; `parent` needs super only.
    EXPECT_EQ(functions, (std::vector<std::string>{"0019", "002a", "0029", "001a"}));
}

TEST(CompilerListing, LongJumpsAreReportedNotTruncated) {
    // A loop body past the reach of a 16-bit branch offset.
    std::string body;
    // A signed 16-bit offset reaches at most 32767 bytes forward. Even at 5 bytes a statement,
    // 7000 statements would take 35000 bytes, too far for the jump out of the loop and for the
    // jump back.
    for (int i = 0; i < 7000; ++i)
        body += "x = x + 1;\n";
    auto bytes = ascompiler::compileScript({"big.as", "while (go) {\n" + body + "}"});
    ASSERT_FALSE(bytes.ok());
    EXPECT_NE(bytes.error().message.find("expected a jump shorter than 32768 bytes"),
              std::string::npos);
}

} // namespace
