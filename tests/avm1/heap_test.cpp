// The collector: unreachable cycles go, everything reachable from the roots stays intact.
#include "engine/avm1/machine.h"
#include "engine/avm1/standalone.h"
#include "script_runner.h"

namespace avm1::test {
namespace {

TEST(Avm1Heap, CollectsCyclesAndKeepsWhatIsReachable) {
    std::vector<std::string> trace;
    Machine::Options options;
    options.trace = [&](std::string_view line) { trace.emplace_back(line); };
    Machine vm(options);
    vm.collectGarbage();
    std::size_t baseline = vm.heap().cellCount();

    // The cycles stay reachable through `held` until the second script lets go of them, so no
    // collection the machine makes on its own frees them early.
    auto bytes = ascompiler::compileScript(
        {"t.as", "held = []; for (var i = 0; i < 2000; i++) { var a = {}; var b = {other: a};"
                 " a.other = b; held.push(a); }"
                 "kept = {list: [1, 2, {deep: 'yes'}]}; kept.self = kept;"});
    ASSERT_TRUE(bytes.ok());
    ASSERT_EQ(vm.run(*bytes, nullptr), Machine::Outcome::Completed);
    vm.collectGarbage();
    EXPECT_GT(vm.heap().cellCount(), baseline + 4000);
    auto release = ascompiler::compileScript({"r.as", "held = null;"});
    ASSERT_TRUE(release.ok());
    ASSERT_EQ(vm.run(*release, nullptr), Machine::Outcome::Completed);
    vm.collectGarbage();
    EXPECT_LT(vm.heap().cellCount(), baseline + 200);

    auto check =
        ascompiler::compileScript({"c.as", "trace(kept.self.list[2].deep + kept.list.length);"});
    ASSERT_TRUE(check.ok());
    ASSERT_EQ(vm.run(*check, nullptr), Machine::Outcome::Completed);
    EXPECT_EQ(trace, std::vector<std::string>{"yes3"});
}

TEST(Avm1Heap, CollectionDuringAScriptKeepsLiveValues) {
    // Enough garbage to be collected many times over while closures, arrays and the operand
    // stack hold live values.
    EXPECT_EQ(joinedTraceOf("var keep = []; function make(n) { return function() { return n; }; }"
                            "for (var i = 0; i < 300000; i++) { var junk = {a: i}; if (i % 100000 "
                            "== 0) keep.push(make(i)); }"
                            "trace(keep.length + ':' + keep[2]());"),
              "3:200000");
}

TEST(Avm1Heap, CollectionInsideNestedCallsKeepsEveryFramesValues) {
    // Every call makes enough garbage for a collection while the callers' arguments, `this`
    // objects, registers and operand stacks hold the only references to fresh strings and
    // objects.
    std::string nodes;
    for (int i = 1; i <= 30; ++i)
        nodes += "n" + std::to_string(i) + "-";
    EXPECT_EQ(joinedTraceOf("function churn() { for (var i = 0; i < 4000; i++) { var junk = {a: "
                            "i, b: 'j' + i}; } }"
                            "function Node(text, next) { churn(); this.text = text; this.next = "
                            "next; }"
                            "Node.prototype.describe = function(sep) { churn(); var rest = "
                            "this.next ? this.next.describe(sep) : 'end'; return this.text + sep "
                            "+ rest; };"
                            "function build(n, tail) { if (n == 0) return tail; return build(n - "
                            "1, new Node('n' + n, tail)); }"
                            "trace(build(30, null).describe('-'));"),
              nodes + "end");
}

} // namespace
} // namespace avm1::test

namespace avm1::test {
namespace {

// Appends to the string a loop builds, from scripts: what every reader sees, including a prefix
// extended from two places, a string appended to itself, names made by appending and the limit
// on one string.
TEST(Avm1StringAppend, ScriptsSeeEveryVersionWhole) {
    struct Case {
        const char* name;
        const char* source;
        const char* trace;
    };
    const Case cases[] = {
        {"long loop, then reads",
         "var s = ''; for (var i = 0; i < 3000; i++) s += String.fromCharCode(97 + i % 26);"
         "trace(s.length); trace(s.substr(0, 5) + s.substr(2995)); trace(s.charAt(1500));",
         "3000|abcdefghij|s"},
        {"a prefix extended from two places",
         "var base = ''; for (var i = 0; i < 100; i++) base += 'ab';"
         "var x = base + 'X'; var y = base + 'Y'; x += '1'; y += '2'; var z = base + 'Z';"
         "trace(x.length + ' ' + y.length + ' ' + z.length + ' ' + base.length);"
         "trace(x.substr(198) + y.substr(198) + z.substr(198) + base.substr(198));"
         "trace(x == y); trace(x.substr(0, 200) == y.substr(0, 200));",
         "202 202 201 200|abX1abY2abZab|false|true"},
        {"every version kept",
         "var all = []; var s = ''; for (var i = 0; i < 200; i++) { s += i % 10; all.push(s); }"
         "var bad = 0; for (var k = 0; k < 200; k++) if (all[k].length != k + 1 ||"
         " all[k].charAt(k) != String(k % 10)) bad++; trace(bad);",
         "0"},
        {"appended to itself",
         "var s = ''; for (var i = 0; i < 70; i++) s += 'q'; s += s; s += s; s = s + '!';"
         "trace(s.length + s.substr(278));",
         "281qq!"},
        {"a name built by appending",
         "var n = ''; for (var i = 0; i < 80; i++) n += 'k'; var o = {}; o[n] = 1; n += 'x';"
         "var m = ''; for (var j = 0; j < 80; j++) m += 'k'; trace(o[m]); trace(o[n]);"
         "for (var p in o) trace(p.length);",
         "1|undefined|80"},
        {"appends of numbers and of strings with objects",
         "var s = 'v'; var o = {toString: function() { return 'o'; }};"
         "for (var i = 0; i < 40; i++) s = s + i + o; trace(s.length); trace(s.substr(100));",
         "111|6o37o38o39o"},
        {"the equality of built and literal strings",
         "var s = ''; for (var i = 0; i < 70; i++) s += 'z'; var t = s;"
         "s += 'end'; trace(s === t + 'end'); trace(t.length);",
         "true|70"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinedTraceOf(c.source), c.trace) << c.name;
}

TEST(Avm1StringAppend, TheStringLimitStillStopsALoopOfAppends) {
    std::vector<std::string> trace;
    Machine::Options options;
    options.trace = [&](std::string_view line) { trace.emplace_back(line); };
    options.limits.maxStringBytes = 100000;
    Machine vm(options);
    vm.collectGarbage();
    const std::size_t builtins = vm.heap().liveBytesAtCollection();
    auto bytes = ascompiler::compileScript(
        {"t.as", "var s = ''; while (true) s += 'abcdefg'; trace('not reached');"});
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(vm.run(*bytes, nullptr), Machine::Outcome::Aborted);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_NE(trace[0].find("string longer"), std::string::npos) << trace[0];
    // What the script keeps, the last string below the limit, holds no buffer larger than
    // the limit either.
    vm.collectGarbage();
    EXPECT_LT(vm.heap().liveBytesAtCollection() - builtins, options.limits.maxStringBytes + 4096);
}

// The heap's side: appends charge memory in proportion to what is appended, every earlier
// version keeps its text, and a shared buffer lives as long as one string using it.
TEST(Avm1StringAppend, AppendsAreLinearAndVersionsKeepTheirText) {
    Heap heap;
    constexpr int kAppends = 10000;
    StringCell* s = heap.string("");
    std::string expected;
    std::vector<StringCell*> versions;
    for (int i = 0; i < kAppends; ++i) {
        const std::string piece(1 + i % 3, char('a' + i % 26));
        s = heap.concat(s, heap.string(piece), std::size_t(1) << 20);
        expected += piece;
        if (i % 1000 == 999) versions.push_back(s);
    }
    // Texts compared whole, reported by name: they are long.
    const auto prefix = [&](const StringCell* cell) {
        return std::string_view(expected).substr(0, cell->size());
    };
    EXPECT_TRUE(s->view() == expected);
    for (std::size_t k = 0; k < versions.size(); ++k)
        EXPECT_TRUE(versions[k]->view() == prefix(versions[k])) << "version " << k;
    // Copying the whole string at each append would charge some 100 MB here.
    EXPECT_LT(heap.bytesSinceCollection(), std::size_t(kAppends) * 400);

    // Extending a middle version copies it, leaving the later versions alone.
    StringCell* branch = heap.concat(versions[4], heap.string("!"), std::size_t(1) << 20);
    EXPECT_TRUE(branch->view() == std::string(prefix(versions[4])) + "!");
    EXPECT_TRUE(versions[5]->view() == prefix(versions[5]));

    // Only the middle version is kept: its buffer stays, the rest goes.
    StringCell* kept = versions[4];
    heap.collect([&](Tracer& tracer) { tracer.mark(kept); });
    EXPECT_EQ(heap.cellCount(), 2u);
    EXPECT_TRUE(kept->view() == prefix(kept));
    // Once no string uses it, the buffer goes too.
    heap.collect([](Tracer&) {});
    EXPECT_EQ(heap.cellCount(), 0u);
    EXPECT_EQ(heap.liveBytesAtCollection(), 0u);
}

} // namespace
} // namespace avm1::test
