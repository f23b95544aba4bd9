// Compile errors: where they point and what they say; and no input brings the compiler down.

#include "tests/compiler/script_runner.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <utility>

namespace {

using compiler_test::compileError;

struct Case {
    const char* source;
    const char* error;
};

// With this a failing case is named by its script; GoogleTest would otherwise print the parameter
// as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.source;
}

class CompilerErrors : public testing::TestWithParam<Case> {};

TEST_P(CompilerErrors, ReportsPositionAndWhatWasExpected) {
    // compileError gives the whole message, with test.as as the file name, and an empty string
    // when the source compiles, so a case that no longer fails is caught by the same comparison.
    EXPECT_EQ(compileError(GetParam().source), GetParam().error);
}

// A token that doesn't fit is reported where it starts, and the end of input one past the last
// character: `trace(1` has 7, so column 8. A bad assignment target is reported at the target, not
// at the operator. A tab counts as one column, which puts the @ of the last case at column 6.
INSTANTIATE_TEST_SUITE_P(
    Syntax, CompilerErrors,
    testing::Values(
        Case{"var = 5;", "test.as:1:5: expected a variable name but found '='"},
        Case{"trace(1", "test.as:1:8: expected ')' after the arguments but found end of input"},
        Case{"if (x { }", "test.as:1:7: expected ')' but found '{'"},
        Case{"x = ;", "test.as:1:5: expected an expression but found ';'"},
        Case{"5 = x;", "test.as:1:1: expected a variable or member before '='"},
        Case{"f()++;", "test.as:1:1: expected a variable or member before '++'"},
        Case{"a b;", "test.as:1:3: expected ';' but found 'b'"},
        Case{"o = {a 1};", "test.as:1:8: expected ':' after the property name but found '1'"},
        Case{"switch (x) { foo: }", "test.as:1:14: expected 'case' or 'default' but found 'foo'"},
        Case{"switch (x) { var }", "test.as:1:14: expected 'case' or 'default' but found 'var'"},
        Case{"try { }", "test.as:1:8: expected 'catch' or 'finally' after the try block but found "
                        "end of input"},
        Case{"\n\n   x = = 2;", "test.as:3:8: expected an expression but found '='"},
        Case{"\tx = @;", "test.as:1:6: expected code but found the character '@'"}));

// A string or comment that never closes is reported where it opens, not where the text ran out. A
// missing exponent digit is reported where it was due: in `x = 1e+;` that is column 8, the
// semicolon.
INSTANTIATE_TEST_SUITE_P(
    Lexical, CompilerErrors,
    testing::Values(Case{"s = \"open;", "test.as:1:5: expected \" to close this string"},
                    Case{"/* never closed", "test.as:1:1: expected '*/' to close this comment"},
                    Case{"x = 0x;", "test.as:1:5: expected hexadecimal digits after '0x'"},
                    Case{"x = 1e+;", "test.as:1:8: expected exponent digits"},
                    Case{"x = 12abc;", "test.as:1:7: expected an operator or ';' after the number"},
                    Case{"s = '\\u12';", "test.as:1:7: expected 4 hexadecimal digits after '\\u'"},
                    Case{"#pragma once", "test.as:1:1: expected '#include'"}));

// These scripts follow the grammar and fail for what they mean. A function body starts afresh, so
// `continue` in it can't reach a loop around the function, and a label on a plain block is no
// target for `continue`. In the type check `-1` still counts as a Number literal, minus sign
// included.
INSTANTIATE_TEST_SUITE_P(
    Meaning, CompilerErrors,
    testing::Values(Case{"break;", "test.as:1:1: expected 'break' inside a loop or switch"},
                    Case{"while (x) { function f() { continue; } }",
                         "test.as:1:28: expected 'continue' inside a loop"},
                    Case{"a: { continue a; }", "test.as:1:6: expected 'continue a' to name a loop"},
                    Case{"for (;;) break nowhere;",
                         "test.as:1:10: expected an enclosing statement labelled 'nowhere'"},
                    Case{"var n:Number = 'text';",
                         "test.as:1:16: expected a Number value but found a String literal"},
                    Case{"var ok:Boolean = -1;",
                         "test.as:1:18: expected a Boolean value but found a Number literal"},
                    Case{"function f():Void { return 1; }",
                         "test.as:1:28: expected no value: the function returns Void"},
                    Case{"class A {}",
                         "test.as:1:1: expected the class in a class file, not in a script"},
                    Case{"trace(1, 2);", "test.as:1:1: expected 1 argument to trace"},
                    Case{"x = substring('a');", "test.as:1:5: expected 3 arguments to substring"},
                    Case{"x = getProperty(a, _nope);",
                         "test.as:1:20: expected a clip property such as _x or _visible"},
                    Case{"getURL('u', '', 'PUT');", "test.as:1:17: expected \"GET\" or \"POST\""},
                    Case{"#include \"missing.as\"",
                         "test.as:1:1: expected an existing file to include: 'missing.as'"}));

TEST(CompilerErrors, RecoversAtStatementBoundariesAndReportsEveryError) {
    // Three of the five statements are wrong and each gives one line, in source order. After an
    // error the parser has to find a place where a statement can start; otherwise one mistake
    // would cause false errors in the good code after it.
    EXPECT_EQ(compileError("var = 1;\ntrace('fine');\nx = ;\nif (a) { b = ) }\ntrace(2);"),
              "test.as:1:5: expected a variable name but found '='\n"
              "test.as:3:5: expected an expression but found ';'\n"
              "test.as:4:14: expected an expression but found ')'");
}

TEST(CompilerErrors, ClassFilesAreCheckedTogether) {
    auto error = [](std::vector<ascompiler::SourceFile> sources) {
        auto compiled = ascompiler::compileClasses(sources);
        return compiled ? std::string() : compiled.error().message;
    };
    EXPECT_EQ(error({{"I.as", "interface I { function run():Void; }"},
                     {"C.as", "class C implements I { function walk() {} }"}}),
              "C.as:1:1: expected class C to define method 'run' of interface I");
    EXPECT_EQ(error({{"I.as", "interface I {}"}, {"C.as", "class C extends I {}"}}),
              "C.as:1:17: expected a class after 'extends' but 'I' is an interface");
    EXPECT_EQ(error({{"A.as", "class A {}"}, {"C.as", "class C implements A {}"}}),
              "C.as:1:20: expected an interface after 'implements' but 'A' is a class");
    EXPECT_EQ(error({{"A.as", "class A extends B {}"}, {"B.as", "class B extends A {}"}}),
              "A.as:1:1: expected a class hierarchy without cycles through 'A'");
    // The first definition stands and the later file gets the error, so the order of the sources
    // matters here.
    EXPECT_EQ(error({{"A.as", "class A {}"}, {"A2.as", "class A {}"}}),
              "A2.as:1:1: expected one definition of class A");
    EXPECT_EQ(error({{"A.as", "class A { var x:String = 5; }"}}),
              "A.as:1:26: expected a String value but found a Number literal");
    EXPECT_EQ(error({{"A.as", "import b.*;\nclass A {}\ntrace(1);"}}),
              "A.as:3:1: expected only imports and the class in a class file");
}

TEST(CompilerErrors, IncludesStopAtTheirLimits) {
    // Each level of include opens 300 more blocks. The matching closers balance the file, so what
    // must fail is the depth that adds up, not a missing brace.
    const std::string braces(300, '{');
    const std::string closing(300, '}');
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "#include \"empty.as\"\n";
    struct IncludeCase {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* error;
    };
    // The "many files" case includes an empty file 300 times, which passes 256 without adding
    // depth or size. big.as is 9 MiB and 2 bytes, so one copy is under the 16 MiB limit and two
    // make just over 18 MiB.
    const std::vector<IncludeCase> cases = {
        {"cycle",
         {{"self.as", "#include \"self.as\"\n"}},
         "expected fewer nested '#include' files"},
        // Three includes a level would expand to 3^16 files before the depth limit stopped them
        // all; the limit on files in all is what makes this finish.
        {"fan-out",
         {{"self.as", "#include \"self.as\"\n#include \"self.as\"\n#include \"self.as\"\n"}},
         "expected fewer nested '#include' files"},
        {"many files",
         {{"self.as", many}, {"empty.as", ""}},
         "expected at most 256 '#include' files in all"},
        {"size",
         {{"self.as", "#include \"big.as\"\n#include \"big.as\"\n"},
          {"big.as", "//" + std::string(9u << 20, ' ')}},
         "expected at most 16 MiB of included source in all"},
        // Each file alone is shallow; an include inside blocks continues their nesting.
        {"nesting inside blocks",
         {{"self.as", braces + "#include \"self.as\"\n" + closing}},
         "expected less deeply nested code"},
    };
    auto dir = std::filesystem::temp_directory_path() / "compiler-include-limits";
    for (const IncludeCase& c : cases) {
        // The folder is emptied for each case, so a file of the case before can't be included by
        // mistake.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const auto& [name, text] : c.files)
            std::ofstream(dir / name) << text;
        // main.as is never written to disk: its text is passed in, and its path only tells in
        // which folder self.as is looked for.
        auto result =
            ascompiler::compileScript({(dir / "main.as").string(), "#include \"self.as\""});
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_NE(result.error().message.find(c.error), std::string::npos)
            << c.name << ": " << result.error().message;
    }
    std::filesystem::remove_all(dir);
}

TEST(CompilerErrors, DeepNestingIsAnErrorNotACrash) {
    // The parentheses are never closed, and neither are the blocks below. The error must still be
    // the depth, which shows that the parser gives up on the way in instead of going through all
    // 100000 levels first.
    std::string deep(100000, '(');
    EXPECT_NE(compileError("x = " + deep + "1;").find("expected less deeply nested code"),
              std::string::npos);
    std::string blocks;
    for (int i = 0; i < 100000; ++i)
        blocks += "{";
    EXPECT_NE(compileError(blocks).find("expected less deeply nested code"), std::string::npos);
}

// Generated code chains terms by the million. A chain of one operator is one flat node and
// compiles; a chain that nests (members, calls, or chains inside chains) ends in an error at the
// place it got too deep, never in a crash of the native stack.
TEST(CompilerErrors, LongChainsCompileOrStopAtADepthBound) {
    auto repeat = [](const std::string& text, int count) {
        std::string out;
        out.reserve(text.size() * count);
        for (int i = 0; i < count; ++i)
            out += text;
        return out;
    };
    // Chains inside parentheses inside chains: each chain alone is within the parser's bound,
    // together they are deeper than any pass walks.
    std::string nestedChains = "x = ";
    // Eight pairs of parentheses, each closing after 300 members, give 8 * 300 = 2400 member
    // accesses one inside the other, while no single run is longer than 300.
    for (int level = 0; level < 8; ++level)
        nestedChains += "(";
    nestedChains += "a";
    for (int level = 0; level < 8; ++level)
        nestedChains += repeat(".b", 300) + ")";
    nestedChains += ";";
    struct Case {
        const char* name;
        std::string source;
        const char* error; // "" when it compiles
    };
    // An exact column shows how far a chain got. Members start at column 6 and take 2 characters
    // each, so column 798 is the dot of member 397, as 6 + 396 * 2 = 798. Each `[0]` takes 3, so
    // column 1189 is the 0 in pair 395, as 7 + 394 * 3 = 1189. A change to a depth bound moves
    // these columns.
    const std::vector<Case> cases = {
        {"sum of a million terms", "var a = 1; x = a" + repeat(" + a", 999999) + ";", ""},
        {"concatenation", "x = \"x\"" + repeat(" + \"x\"", 200000) + ";", ""},
        {"mixed operators", "x = 1" + repeat(" - a * 2 + b", 100000) + ";", ""},
        {"logical chain", "x = a" + repeat(" && a", 200000) + ";", ""},
        {"comma chain", "x = (a" + repeat(", a", 200000) + ");", ""},
        {"member chain", "x = a" + repeat(".b", 200000) + ";",
         "test.as:1:798: expression too deeply nested"},
        {"call chain", "f" + repeat("()", 200000) + ";",
         "test.as:1:796: expression too deeply nested"},
        {"index chain", "x = a" + repeat("[0]", 200000) + ";",
         "test.as:1:1189: expected less deeply nested code"},
        {"chains inside chains", nestedChains, "expression too deeply nested"},
        {"assignment chain", repeat("a = ", 100000) + "1;", "expected less deeply nested code"},
        {"unary chain", "x = " + repeat("-", 100000) + "1;", "expected less deeply nested code"},
        {"conditional chain", "x = " + repeat("a ? b : ", 100000) + "c;",
         "expected less deeply nested code"},
        {"array nesting", "x = " + repeat("[", 100000) + repeat("]", 100000) + ";",
         "expected less deeply nested code"},
    };
    for (const Case& c : cases) {
        const std::string error = compileError(c.source);
        // An empty string is found in any text, so a plain find would pass whatever the compiler
        // said. Cases that should compile are compared for equality instead.
        if (std::string(c.error).empty())
            EXPECT_EQ(error, "") << c.name;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

// The same bound holds in class files, whose references are also walked to find classes.
TEST(CompilerErrors, DeepChainsInAClassAreReportedWhereTheyAre) {
    // A single run of 300 members stays within the bound and compiles, so the failure further down
    // comes from the nesting and not from the length of one run.
    std::string method = "x = a";
    for (int i = 0; i < 300; ++i)
        method += ".b";
    auto compiled = ascompiler::compileClasses(
        {{"Deep.as", "class Deep {\n  function f() {\n    " + method + ";\n  }\n}\n"}});
    EXPECT_TRUE(compiled.ok()) << compiled.error().message;
    std::string tooDeep = "x = ";
    for (int level = 0; level < 8; ++level)
        tooDeep += "(";
    tooDeep += "a";
    for (int level = 0; level < 8; ++level) {
        for (int i = 0; i < 300; ++i)
            tooDeep += ".b";
        tooDeep += ")";
    }
    auto failed = ascompiler::compileClasses(
        {{"Deep.as", "class Deep {\n  function f() {\n    " + tooDeep + ";\n  }\n}\n"}});
    ASSERT_FALSE(failed.ok());
    // The chain is on the third line of the source, after the class and function lines. The column
    // is left open, so it may move when a depth bound changes.
    EXPECT_NE(failed.error().message.find("Deep.as:3:"), std::string::npos)
        << failed.error().message;
    EXPECT_NE(failed.error().message.find("expression too deeply nested"), std::string::npos);
}

TEST(CompilerErrors, AnyInputCompilesOrFailsCleanly) {
    // Cutting this program at each length ends the input inside a string, a type, a switch or a
    // try block in turn, so an early end is met in many states of the parser.
    const std::string program = R"(
class k.Widget extends MovieClip implements k.IThing {
    var count:Number = 0; static var all:Array;
    function Widget() { super(); all.push(this); }
    function get size():Number { return count * 2; }
    function step(n) { for (var i in this) { if (i == "x") break; } switch (n) { case 1: return; }
        try { throw n; } catch (e:Error) { trace(e); } finally { count += n ? 1 : -1; } }
}
)";
    // Every prefix of a real class file, then random bytes: each gives a result or an error.
    for (std::size_t length = 0; length <= program.size(); ++length) {
        auto result = ascompiler::compileClasses({{"k/Widget.as", program.substr(0, length)}});
        // Whether a given prefix compiles is left open: the test asks only that the call returns
        // and that a failure carries a message.
        if (!result) {
            EXPECT_FALSE(result.error().message.empty());
        }
    }
    // The seed is fixed and the standard defines the sequence of mt19937, so each run tries the
    // same texts and a failure can be repeated.
    std::mt19937 random(7);
    const std::string alphabet = "{}()[];:,.=+-*/%!?<>&|^~'\"\\#@ \n\tabcxyz019 function var if "
                                 "while for in class extends return try catch finally";
    for (int round = 0; round < 300; ++round) {
        std::string text;
        int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i) {
            // One round in three, 100 of the 300, uses raw bytes, with zero and values above 127
            // among them. The others draw single characters from the alphabet, so its keywords
            // serve as a supply of letters and are not inserted whole.
            if (round % 3 == 0)
                text += static_cast<char>(random() % 256);
            else
                text += alphabet[random() % alphabet.size()];
        }
        auto script = ascompiler::compileScript({"fuzz.as", text});
        // The same text goes through both entry points because they accept different things: a
        // class is an error in a script, and a plain statement is an error in a class file.
        auto classes = ascompiler::compileClasses({{"fuzz.as", text}});
        if (!script) {
            EXPECT_FALSE(script.error().message.empty());
        }
        if (!classes) {
            EXPECT_FALSE(classes.error().message.empty());
        }
    }
}

} // namespace
