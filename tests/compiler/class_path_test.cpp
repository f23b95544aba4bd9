// Classes reached through the class path by every way code can name them, the player's classes
// as intrinsic declarations, casts, and the order in which classes are defined.

#include "tests/compiler/script_runner.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using compiler_test::runSources;

// A class path folder written for one test.
class CompilerClassPath : public testing::Test {
protected:
    // The folder carries the name of the running test, so tests of this fixture don't share files.
    // Removing it first clears what a run that stopped before TearDown left behind; a stale class
    // file there could be found on the class path and change a result.
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("compiler-class-path-" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_options.classPath = {m_dir.string()};
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // `name` may hold folders, as in a/b/Util.as, and these are made first. Binary mode keeps line
    // endings exactly as given, which the test of line endings depends on. The temporary stream
    // closes at the end of its statement, so the text is written before a compile reads it.
    void write(const std::string& name, const std::string& text) const {
        fs::create_directories((m_dir / name).parent_path());
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }

    // The classes the movie of `script` holds, in order (or sorted), or the error.
    std::string classesOf(const std::string& script, bool sorted = false) const {
        auto compiled = ascompiler::compileMovieScripts({{"main.as", script}}, m_options);
        if (!compiled) return "error: " + compiled.error().message;
        std::vector<std::string> names;
        for (const ascompiler::CompiledClass& compiledClass : compiled->classes)
            names.push_back(compiledClass.name);
        if (sorted) std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "" : " ") + name;
        return joined;
    }

    fs::path m_dir;
    ascompiler::CompileOptions m_options;
};

TEST_F(CompilerClassPath, EveryWayOfNamingAClassBringsItIn) {
    write("a/b/Util.as", "class a.b.Util { static function twice(n) { return n * 2; } }");
    write("a/b/Thing.as", "class a.b.Thing { var v; function Thing(v) { this.v = v; } }");
    write("a/b/Peer.as", "class a.b.Peer { function hello() { return 'peer'; } }");
    // Peer is named here without its package and nowhere in the script, so it can come in only
    // through Owner, from Owner's own package.
    write("a/b/Owner.as", "class a.b.Owner { function make() { return new Peer().hello(); } }");
    write("a/b/Unused.as", "class a.b.Unused {}");
    write("w/Wild.as", "class w.Wild { static function name() { return 'wild'; } }");
    // `import w.*` covers this class, but nothing names it, so it must stay out of the movie while
    // Wild comes in.
    write("w/Other.as", "class w.Other {}");
    write("e/Oops.as", "class e.Oops { var message; function Oops(m) { message = m; } }");
    // The script declares a variable with this class's name. The variable wins: trace prints its
    // text, and Top is missing from the list of classes.
    write("Top.as", "class Top {}");
    const std::string script = R"(
import w.*;
import e.Oops;
trace(a.b.Util.twice(4));
trace(new a.b.Thing(3).v);
trace(new a.b.Owner().make());
trace(Wild.name());
try { throw new Oops("x"); } catch (o:Oops) { trace("caught " + o.message); }
trace(new a.b.Thing(1) instanceof a.b.Thing);
var Top = "a variable";
trace(Top);
)";
    EXPECT_EQ(runSources({{"main.as", script}}, m_options),
              "8\n3\npeer\nwild\ncaught x\ntrue\na variable");
    EXPECT_EQ(classesOf(script, true), "a.b.Owner a.b.Peer a.b.Thing a.b.Util e.Oops w.Wild");
}

TEST_F(CompilerClassPath, TypesAndCastsBringClassesInAndEachComesOnce) {
    write("t/Shape.as", "class t.Shape { function area() { return 0; } }");
    write("t/Box.as", "class t.Box extends Shape { function area() { return 4; } }");
    write("t/Used.as", "class t.Used { static function of(s:Shape):Box { return Box(s); } }");
    // Used is named twice, and Shape is reached both as the base of Box and as a parameter type in
    // Used, yet each name appears once. Inside package t, Box and Shape are written without `t.`
    // and still resolve.
    EXPECT_EQ(classesOf("var u:t.Used; var again:t.Used; trace(t.Box(u));", true),
              "t.Box t.Shape t.Used");
}

TEST_F(CompilerClassPath, AMissingClassIsAnErrorWhereItIsNamedAsAType) {
    write("a/b/Here.as", "class a.b.Here {}");
    write("a/b/Wrong.as", "class a.b.NotWrong {}");
    struct Case {
        const char* script;
        const char* error;
    };
    // A missing type is reported at the type itself: in `var x:Nowhere;` the N is column 7. A bad
    // import is reported at the start of its statement. The last entry gives only the position,
    // and the check after the loop covers the end of its message.
    const std::vector<Case> cases = {
        {"var x:Nowhere;", "main.as:1:7: expected class Nowhere to be imported, in this package "
                           "or on the class path"},
        {"import a.b.Missing;", "main.as:1:1: expected class a.b.Missing on the class path "
                                "(a/b/Missing.as)"},
        {"\nfunction f(p:a.b.Gone) {}", "main.as:2:14: expected class a.b.Gone on the class path"},
        {"try {} catch (e:Lost) {}", "main.as:1:17: expected class Lost to be imported"},
        {"import a.b.Wrong;", "main.as:1:1: expected "},
    };
    for (const Case& c : cases)
        EXPECT_NE(classesOf(c.script).find(c.error), std::string::npos)
            << c.script << " -> " << classesOf(c.script);
    EXPECT_NE(classesOf("import a.b.Wrong;").find("Wrong.as to define class a.b.Wrong"),
              std::string::npos);
    // Names in code that are no class on the path are variables, as they were written.
    EXPECT_EQ(classesOf("var h:a.b.Here; trace(new Nowhere()); trace(Lost.member); x.y.z();"),
              "a.b.Here");
}

TEST_F(CompilerClassPath, StaticInitialisersRunAfterTheClassesTheyUse) {
    // In name order A would be defined first and read B and C before they exist.
    write("A.as", "class A { static var x = B.y + 1; }");
    // B needs Base for `extends` and C for its initialiser, and Base needs C as well, so both
    // kinds of dependency decide the order.
    write("B.as", "class B extends Base { static var y = C.z * 2; }");
    write("Base.as", "class Base { static var ready = C.z; }");
    write("C.as", "class C { static var z = 5; }");
    // C.z is 5, so B.y is 5 * 2 = 10 and A.x is 10 + 1 = 11, while Base.ready copies 5. A class
    // defined too early would read undefined and spoil the sum.
    EXPECT_EQ(runSources({{"main.as", "trace(A.x); trace(Base.ready);"}}, m_options), "11\n5");
    EXPECT_EQ(classesOf("trace(A.x);"), "C Base B A");
}

TEST_F(CompilerClassPath, LineEndingsOfEveryKindInSourcesAndIncludes) {
    for (const std::string end : {"\n", "\r", "\r\n"}) {
        write("inc.as", "// included" + end + "trace('included');" + end);
        m_options.includeDirectories = {m_dir.string()};
        // The line comment has to end at each kind of line ending. If a lone \r didn't end it, the
        // #include after it would be part of the comment and 'included' would not be traced.
        EXPECT_EQ(runSources({{"main.as", "trace(1); // one" + end + "#include \"inc.as\"" + end +
                                              "/* two" + end + "*/ trace(2);"}},
                             m_options),
                  "1\nincluded\n2");
        auto error =
            ascompiler::compileScript({"main.as", "a = 1;" + end + "// c" + end + "b = = 2;"});
        ASSERT_FALSE(error.ok());
        EXPECT_EQ(error.error().message, "main.as:3:5: expected an expression but found '='");
        auto text = ascompiler::compileScript({"main.as", "s = 'open;" + end + "t = 1;"});
        ASSERT_FALSE(text.ok());
        EXPECT_EQ(text.error().message, "main.as:1:5: expected ' to close this string");
    }
}

TEST(CompilerIntrinsics, DeclareWithoutMakingCode) {
    ascompiler::CompileOptions listed;
    // Without the constant pool the listing shows names such as "go" in place of pool indexes, so
    // the searches below can find them.
    listed.constantPool = false;
    auto compiled = ascompiler::compileClasses(
        {
            {"Ext.as", "intrinsic dynamic class Ext extends MovieClip {\n"
                       "  static var N:Number;\n  function go(n:Number):Number;\n}"},
            {"IShow.as", "interface IShow { function toString():String; function show():Void; }"},
            {"Shown.as", "class Shown extends Ext implements IShow {\n"
                         "  function show():Void { go(Ext.N); stop(); }\n}"},
        },
        listed);
    ASSERT_TRUE(compiled.ok()) << compiled.error().message;
    std::string names;
    for (const auto& compiledClass : *compiled)
        names += compiledClass.name + " ";
    EXPECT_EQ(names, "IShow Shown ");
    // Members the player's classes declare are the instance's own: this.go, this.stop.
    const std::string listing = compiler_test::disassemble(compiled->back().actions);
    EXPECT_NE(listing.find("\"go\"\nCallMethod"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\"stop\"\nCallMethod"), std::string::npos) << listing;
    // In a plain script a bare stop() becomes the Stop action; here it has to be a method call on
    // the instance.
    EXPECT_EQ(listing.find("\nStop"), std::string::npos) << listing;

    auto missing = ascompiler::compileClasses({
        {"IShow.as", "interface IShow { function toString():String; function show():Void; }"},
        {"Plain.as", "class Plain implements IShow {}"},
    });
    // The interface lists toString first and Plain doesn't define it either, but the error names
    // only show, because a class already has toString from Object.
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message,
              "Plain.as:1:1: expected class Plain to define method 'show' of interface IShow");
}

TEST(CompilerCasts, ClassNamesCastAndConversionFunctionsConvert) {
    // Identity (===) tells the two groups apart. A cast gives back the very same value, even
    // TextField(n) for a plain object, while Number("3") + 1 is 4 and String(5) + 1 is the text
    // 51.
    EXPECT_EQ(compiler_test::runScript(R"(
var mc = _root;
trace(MovieClip(mc) === mc);
function f() { return 7; }
trace(Function(f) === f);
var d = new Date(2000, 0, 1);
trace(Date(d) === d);
var e = new Error("m");
trace(Error(e) === e);
var n = {};
trace(TextField(n) === n);
trace(XML(n) === n);
trace(Number("3") + 1);
trace(String(5) + 1);
trace(Boolean(0));
var list = [1, 2];
trace(Array(list) === list);
trace(typeof Object(5));
)"),
              "true\ntrue\ntrue\ntrue\ntrue\ntrue\n4\n51\nfalse\nfalse\nobject");
    // A cast makes no call: the value is all that is left.
    EXPECT_EQ(compiler_test::compileToListing("y = MovieClip(x);"),
              "Push \"y\", \"x\"\nGetVariable\nSetVariable");
}

} // namespace
