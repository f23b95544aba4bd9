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

} // namespace
} // namespace avm1::test
