// Interpreter throughput (loop iterations per second) and the cost of a full collection.
#include "compiler/compiler.h"
#include "engine/avm1/machine.h"
#include "engine/avm1/standalone.h"

#include <benchmark/benchmark.h>

namespace {

std::vector<std::uint8_t> compile(const char* source) {
    auto bytes = ascompiler::compileScript({"bench.as", source});
    if (!bytes) throw std::runtime_error(bytes.error().describe());
    return *bytes;
}

// A loop of arithmetic, local and member access and function calls.
void simpleActions(benchmark::State& state) {
    auto code =
        compile("function step(a, b) { return a + b * 2; }"
                "var o = {v: 0}; var sum = 0;"
                "for (var i = 0; i < 200000; i++) { sum = step(sum, i) - o.v; o.v = i & 7; }");
    avm1::Machine vm({});
    std::uint64_t iterations = 0;
    for (auto _ : state) {
        vm.run(code, nullptr);
        iterations += 200000;
    }
    state.counters["loops/s"] =
        benchmark::Counter(double(iterations), benchmark::Counter::kIsRate);
}
BENCHMARK(simpleActions)->Unit(benchmark::kMillisecond);

// Arithmetic and register moves only (no calls): the dispatch loop itself.
void arithmeticActions(benchmark::State& state) {
    auto code = compile("var x = 0; for (var i = 0; i < 500000; i++) { x = (x + i * 3) % 1000; }");
    avm1::Machine vm({});
    std::uint64_t iterations = 0;
    for (auto _ : state) {
        vm.run(code, nullptr);
        iterations += 500000;
    }
    state.counters["loops/s"] =
        benchmark::Counter(double(iterations), benchmark::Counter::kIsRate);
}
BENCHMARK(arithmeticActions)->Unit(benchmark::kMillisecond);

// The clip properties by name and by number on a root clip, in a movie whose names ignore case
// (SWF 6): every member of a clip, found or not, passes the property-name lookup first.
void clipProperties(benchmark::State& state) {
    auto code = compile("var s = 0;"
                        "for (var i = 0; i < 50000; i++) {"
                        "  this._x = this._X + 1; s += this._alpha + getProperty(this, _y);"
                        "  setProperty(this, _rotation, i & 63); this.v = i; s += this.v;"
                        "}");
    std::uint64_t iterations = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(avm1::runActionBlock(code, 6));
        iterations += 50000;
    }
    state.counters["loops/s"] = benchmark::Counter(double(iterations), benchmark::Counter::kIsRate);
}
BENCHMARK(clipProperties)->Unit(benchmark::kMillisecond);

// A string built by 20,000 appends of one character, then read (target: under 10 ms), in a
// frame script and in a function (whose garbage waits for the function to return).
void runAppends(benchmark::State& state, const char* source) {
    auto code = compile(source);
    std::string last;
    avm1::Machine vm({.trace = [&](std::string_view line) { last = line; }});
    for (auto _ : state)
        vm.run(code, nullptr);
    if (last != "20000x") state.SkipWithError(("wrong result: " + last).c_str());
}
void stringAppendsInFrameScript(benchmark::State& state) {
    runAppends(state, "var s = ''; for (var i = 0; i < 20000; i++) s += 'x';"
                      "trace(s.length + s.charAt(19999));");
}
BENCHMARK(stringAppendsInFrameScript)->Unit(benchmark::kMillisecond);
void stringAppendsInFunction(benchmark::State& state) {
    runAppends(state, "function build() { var s = ''; for (var i = 0; i < 20000; i++) s += 'x';"
                      "return s; } var s = build(); trace(s.length + s.charAt(19999));");
}
BENCHMARK(stringAppendsInFunction)->Unit(benchmark::kMillisecond);

// A full collection of a heap of 100,000 live objects (objects in an array, each with a
// property and a link to the previous one).
void fullCollection(benchmark::State& state) {
    auto code = compile(
        "var all = []; var last = null;"
        "for (var i = 0; i < 100000; i++) { var o = {n: i, prev: last}; all.push(o); last = o; }");
    avm1::Machine vm({});
    vm.run(code, nullptr);
    vm.collectGarbage();
    for (auto _ : state)
        vm.collectGarbage();
    state.counters["cells"] = double(vm.heap().cellCount());
}
BENCHMARK(fullCollection)->Unit(benchmark::kMillisecond);

} // namespace
