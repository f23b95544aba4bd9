// Runaway scripts and hostile bytecode: each has defined behaviour, and the movie goes on.
#include "engine/avm1/standalone.h"
#include "script_runner.h"
#include "swf/action_assembler.h"
#include "swf/builder.h"

#include <chrono>
#include <thread>

namespace avm1::test {
namespace {

// Compiles one script to action bytes. A compile error marks the test failed but does not end it:
// the caller gets an empty block and carries on, so the error text shows beside whatever checks
// fail after it.
std::vector<std::uint8_t> compiled(const std::string& source) {
    auto bytes = ascompiler::compileScript({"test.as", source});
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().describe());
    return bytes.ok() ? *bytes : std::vector<std::uint8_t>{};
}

// A two-frame movie: the runaway script in frame 1, a survivor in frame 2 that quits.
StandaloneRun runTwoFrames(const std::string& first, Limits limits) {
    swf::MovieBuilder movie(7);
    movie.doAction(compiled(first)).showFrame();
    // The line traced here is the evidence that the movie went on, since it can only come from the
    // second frame. The quit ends the run from inside the movie, as maxFrames is not set here.
    movie.doAction(compiled("trace('frame 2 runs'); fscommand('quit');")).showFrame();
    StandaloneOptions options;
    options.limits = limits;
    return runMovieScripts(movie.build(), options);
}

// Matches a word anywhere in any line, so the tests depend on one telling word of a message and
// not on its full wording. An empty trace gives false.
bool mentions(const std::vector<std::string>& lines, std::string_view word) {
    for (const std::string& line : lines)
        if (line.find(word) != std::string::npos) return true;
    return false;
}

TEST(Avm1Limits, RunawayRecursionStopsTheScriptNotTheMovie) {
    Limits limits;
    // The function has no base case, so any finite depth is reached; a small one gets there
    // quickly.
    limits.recursion = 50;
    StandaloneRun run = runTwoFrames(
        "function f(n) { return f(n + 1); } trace('before'); f(0); trace('not reached');", limits);
    // Three lines are the least that can be right: 'before', the limit's message and the line of
    // frame 2. This has to be an ASSERT, because front() and back() on an empty vector are
    // undefined.
    ASSERT_GE(run.trace.size(), 3u);
    EXPECT_EQ(run.trace.front(), "before");
    EXPECT_TRUE(mentions(run.trace, "recursion"));
    // The limit ends the whole script and not just the call to f: control never comes back to the
    // statement after f(0).
    EXPECT_FALSE(mentions(run.trace, "not reached"));
    EXPECT_EQ(run.trace.back(), "frame 2 runs");
    EXPECT_TRUE(run.quit);
}

TEST(Avm1Limits, EndlessLoopHitsTheTimeLimit) {
    Limits limits;
    limits.timeoutSeconds = 0.2;
    StandaloneRun run = runTwoFrames("while (true) { }", limits);
    // Exactly two lines, the message and then frame 2, because the loop itself traces nothing.
    ASSERT_EQ(run.trace.size(), 2u);
    EXPECT_TRUE(mentions(run.trace, "seconds"));
    EXPECT_EQ(run.trace.back(), "frame 2 runs");
}

// A host that is asked at the time limit: each answer to go on gives the script a whole new
// period from the moment of the answer; stopping it leaves today's message.
struct AskingHost {
    std::vector<TimeLimitAnswer> answers; // given in turn; Abort once they run out
    // One entry for each question, so the size counts the questions and the gaps between entries
    // measure the periods.
    std::vector<std::chrono::steady_clock::time_point> asked;
    std::vector<std::string> trace;

    // Compiles and runs one script on a machine of its own. Both callbacks write to this host's
    // members through the captured pointer, which stays valid because the machine is local and
    // ends before the host does. Nothing is cleared between calls, so use a new host for each run.
    Machine::Outcome run(const std::string& source, double seconds) {
        Machine::Options options;
        options.limits.timeoutSeconds = seconds;
        options.trace = [this](std::string_view line) { trace.emplace_back(line); };
        options.onTimeLimit = [this] {
            // Recorded before the answer is chosen, so the size is already the number of this
            // question. With two answers, question 1 reads answers[0], question 2 reads
            // answers[1], and question 3 finds 3 > 2 and gets Abort.
            asked.push_back(std::chrono::steady_clock::now());
            return asked.size() <= answers.size() ? answers[asked.size() - 1]
                                                  : TimeLimitAnswer::Abort;
        };
        Machine machine(std::move(options));
        return machine.run(compiled(source), nullptr);
    }
};

TEST(Avm1Limits, TheHostDecidesAtTheTimeLimit) {
    using enum TimeLimitAnswer;
    {
        // Told to go on, a slow script finishes its work.
        AskingHost host{{Continue, Continue, Continue, Continue}};
        // The script needs 300 ms under a limit of 0.1 s, so it cannot finish without being
        // allowed to go on. Four answers cover five periods, at least 0.5 s, before an Abort could
        // come.
        const auto outcome = host.run("var t = getTimer(); while (getTimer() - t < 300) { } "
                                      "trace('finished');",
                                      0.1);
        EXPECT_EQ(outcome, Machine::Outcome::Completed);
        // How many questions fit depends on the speed of the machine, so only the first is
        // required.
        EXPECT_GE(host.asked.size(), 1u);
        // An exact match: going on must leave no message in the trace.
        EXPECT_EQ(host.trace, std::vector<std::string>{"finished"});
    }
    {
        // An endless one is asked again each period, and stopped at the first Abort.
        const double seconds = 0.1;
        AskingHost host{{Continue, Continue}};
        // Taken before the script is even compiled, so the first measured gap can only be longer
        // than the period, never shorter.
        const auto started = std::chrono::steady_clock::now();
        const auto outcome = host.run("trace('start'); while (true) { }", seconds);
        EXPECT_EQ(outcome, Machine::Outcome::Aborted);
        // Two answers to go on, then the Abort. The ASSERT also guards the three indexed reads
        // below.
        ASSERT_EQ(host.asked.size(), 3u);
        auto since = [](auto from, auto to) {
            return std::chrono::duration<double>(to - from).count();
        };
        // Only lower bounds are checked: a busy machine can stretch a period but must not shorten
        // it. A period counted from the start of the script instead of from the last answer would
        // fail the later two.
        EXPECT_GE(since(started, host.asked[0]), seconds);
        EXPECT_GE(since(host.asked[0], host.asked[1]), seconds);
        EXPECT_GE(since(host.asked[1], host.asked[2]), seconds);
        ASSERT_EQ(host.trace.size(), 2u);
        EXPECT_EQ(host.trace[0], "start");
        EXPECT_TRUE(mentions(host.trace, "seconds and was stopped"));
    }
}

TEST(Avm1Limits, InstructionBudgetStopsAScript) {
    Limits limits;
    limits.instructionBudget = 100000;
    StandaloneRun run = runTwoFrames("var i = 0; while (true) { i++; }", limits);
    // The word tells this stop apart from one by the time limit, whose message speaks of seconds.
    EXPECT_TRUE(mentions(run.trace, "budget"));
    EXPECT_EQ(run.trace.back(), "frame 2 runs");
}

TEST(Avm1Limits, HostileBytecodeHasDefinedResults) {
    using B = std::vector<std::uint8_t>;
    // The expected trace is compared whole, so an empty one means that the block ends with neither
    // output nor a message.
    struct Case {
        const char* name;
        B bytes;
        std::vector<std::string> trace;
    };
    // The order matters: the last entry is picked out by its index, 9, after the loop. Add new
    // cases above it only together with a change to that index.
    const Case cases[] = {
        {"pop and trace on an empty stack", {0x17, 0x26, 0x00}, {"undefined"}},
        {"jump far past the end",
         {0x99, 0x02, 0x00, 0xFF, 0x7F, 0x96, 0x02, 0x00, 0x05, 0x01, 0x26},
         {}},
        {"jump before the start",
         {0x99, 0x02, 0x00, 0x00, 0x80, 0x96, 0x02, 0x00, 0x05, 0x01, 0x26},
         {}},
        {"register out of range",
         {0x96, 0x02, 0x00, 0x04, 0xC8, 0x87, 0x01, 0x00, 0xC8, 0x26},
         {"undefined"}},
        {"length past the block", {0x96, 0xFF, 0x7F, 0x00, 0x41}, {}},
        {"truncated length field", {0x96, 0x05}, {}},
        {"push of an unknown type stops the list", {0x96, 0x03, 0x00, 0x0B, 0x01, 0x02, 0x26}, {}},
        {"function body longer than the block",
         {0x9B, 0x06, 0x00, 'f', 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x26},
         {}},
        {"call with an absurd argument count",
         {0x96, 0x0A, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 't', 'r', 'a', 0x00, 0x3D, 0x26},
         {"undefined"}},
        {"backward jump to itself", {0x99, 0x02, 0x00, 0xFB, 0xFF}, {}},
    };
    for (const Case& c : cases) {
        // This block jumps to itself for ever, and runActionBlock is given no limits here. The
        // match is by name, so a renamed case would no longer be skipped.
        if (std::string(c.name) == "backward jump to itself") continue; // needs a limit, below
        EXPECT_EQ(runActionBlock(c.bytes).trace, c.trace) << c.name;
    }
    swf::MovieBuilder movie(7);
    movie.doAction(cases[9].bytes).showFrame();
    StandaloneOptions options;
    options.limits.instructionBudget = 10000;
    // The movie has no quit of its own, so the frame count is what ends the run once the budget
    // has stopped the script.
    options.maxFrames = 1;
    EXPECT_TRUE(mentions(runMovieScripts(movie.build(), options).trace, "budget"));
}

// Pushes without pops (only hand-made bytecode does that) fill the operand stack: the script
// stops with a message and the movie goes on.
TEST(Avm1Limits, EndlessPushesStopAtTheOperandStack) {
    // loop: Push 1 (as a 32-bit integer); Jump loop
    const std::vector<std::uint8_t> bytes = {0x96, 0x05, 0x00, 0x07, 0x01, 0x00, 0x00,
                                             0x00, 0x99, 0x02, 0x00, 0xF3, 0xFF};
    swf::MovieBuilder movie(7);
    movie.doAction(bytes).showFrame();
    movie.doAction(compiled("trace('frame 2 runs'); fscommand('quit');")).showFrame();
    // Default options: the bound on the operand stack has to hold without any limit being set by
    // the caller.
    StandaloneRun run = runMovieScripts(movie.build(), StandaloneOptions{});
    EXPECT_TRUE(mentions(run.trace, "operand stack"));
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back(), "frame 2 runs");
}

// Garbage made inside one long call, or a constructor it runs, is collected while the call runs:
// many times the heap limit in short-lived objects passes.
TEST(Avm1Limits, GarbageOfALongCallIsCollectedAsItRuns) {
    Limits limits;
    // 16 << 20 is 16,777,216 bytes. The two churn calls make 250,000 objects between them, which
    // leaves about 67 bytes for each if none were freed, with its string included.
    limits.heapBytes = std::size_t(16) << 20;
    StandaloneRun run = runTwoFrames(
        "function churn(n) { var kept = []; for (var i = 0; i < n; i++) { var junk = {a: i, text: "
        "'x' + i}; if (i % 1000 == 0) kept.push(junk); } return kept.length; }"
        "function Holder() { this.churned = churn(50000); }"
        "function outer() { return churn(200000) + ':' + new Holder().churned; }"
        "trace(outer());",
        limits);
    ASSERT_FALSE(run.trace.empty());
    // One object in every 1000 is kept: 200000 / 1000 gives 200 for the direct call and 50000 /
    // 1000 gives 50 for the one in the constructor. The second runs while outer is still active,
    // so collection has to work inside nested calls too.
    EXPECT_EQ(run.trace.front(), "200:50");
    EXPECT_EQ(run.trace.back(), "frame 2 runs");
}

// The guard against running out of native stack watches the thread the scripts run on: a
// machine whose first scripts ran on one thread and whose later ones run on another (a movie
// opened in the background, then played in its window) measures the new thread's stack, in
// either direction.
TEST(Avm1Limits, TheStackGuardFollowsTheThreadTheScriptsRunOn) {
    std::vector<std::string> trace;
    Machine::Options options;
    options.trace = [&trace](std::string_view line) { trace.emplace_back(line); };
    Machine machine(std::move(options));
    const std::vector<std::uint8_t> nested =
        compiled("function depth(n) { return n == 0 ? 0 : depth(n - 1) + 1; } trace(depth(100));");
    auto runOnThread = [&] {
        std::thread([&] { EXPECT_EQ(machine.run(nested, nullptr), Machine::Outcome::Completed); })
            .join();
    };
    EXPECT_EQ(machine.run(nested, nullptr), Machine::Outcome::Completed);
    runOnThread();
    EXPECT_EQ(machine.run(nested, nullptr), Machine::Outcome::Completed);
    runOnThread();
    EXPECT_EQ(trace, std::vector<std::string>(4, "100"));
}

// Try actions only register handlers, so thousands of nested ones cost no native stack: the
// innermost catch still takes a throw.
TEST(Avm1Limits, DeeplyNestedTriesRunFlat) {
    swf::ActionAssembler a;
    // Opens 3000 try bodies, one inside the other, without closing any; the throw that follows
    // therefore lands in the innermost.
    for (int i = 0; i < 3000; ++i)
        a.beginTry("e");
    a.push({swf::PushValue::ofString("innermost")}).emit(swf::ActionCode::Throw);
    a.beginCatch();
    a.push({swf::PushValue::ofString("e")})
        .emit(swf::ActionCode::GetVariable)
        .emit(swf::ActionCode::Trace);
    a.endTry();
    // Starts at 1 because the innermost try is closed already. The other 2999 get empty catches,
    // so each beginTry has its endTry.
    for (int i = 1; i < 3000; ++i)
        a.beginCatch().endTry();
    auto bytes = a.finish();
    ASSERT_TRUE(bytes.ok()) << bytes.error().describe();
    // A single line shows that the throw was caught once: the outer catches trace nothing, and an
    // uncaught throw would not reach the Trace action.
    EXPECT_EQ(runActionBlock(*bytes).trace, std::vector<std::string>{"innermost"});
}

TEST(Avm1Limits, HostileScriptsHaveDefinedResults) {
    struct Case {
        const char* name;
        const char* source;
        const char* trace;
    };
    // Lengths of 1e10 and 5e9 exceed the largest a 32-bit length can hold, 4294967295, and leave
    // the length at 0; the write to index 5 then makes it 6. The random comparator allows no
    // particular order, so only the element count is checked. In the nested with case the
    // innermost body does not run, yet the statement after the whole nest does.
    const Case cases[] = {
        {"prototype cycle",
         "var a = {}; var b = {}; a.__proto__ = b; b.__proto__ = a; trace(a.missing); trace(a "
         "instanceof Object);",
         "undefined|false"},
        {"length no array can have",
         "var a = new Array(1e10); trace(a.length); a.length = 5e9; trace(a.length); a[5] = 1; "
         "trace(a.length);",
         "0|0|6"},
        {"sparse write grows the array", "var a = []; a[100] = 'x'; trace(a.length); trace(a[99]);",
         "101|undefined"},
        {"inconsistent comparator",
         "var a = [5, 3, 9, 1, 7, 2]; a.sort(function(x, y) { return Math.random() < 0.5 ? -1 : 1; "
         "}); trace(a.length);",
         "6"},
        {"with nesting beyond the limit",
         "var o = {v: 1}; with (o) { with (o) { with (o) { with (o) { with (o) { with (o) { with "
         "(o) { with (o) { with (o) { with (o) { with (o) { with (o) { with (o) { with (o) { with "
         "(o) { with (o) { with (o) { trace('deep'); } } } } } } } } } } } } } } } } } "
         "trace('after');",
         "after"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinedTraceOf(c.source), c.trace) << c.name;
}

// Storage follows what is stored, length follows the largest index; holes read as undefined and
// are not enumerated.
TEST(Avm1Limits, SparseArraysKeepTheLengthRule) {
    struct Case {
        const char* name;
        const char* source;
        const char* trace;
    };
    // At the top, index 4294967294 gives length 4294967295, the maximum. Index 4294967295 is then
    // kept as a plain property: it reads back as 3 but does not move the length, and push returns
    // the same length without touching the last element. In the case filled from the far end,
    // reverse makes a[i] equal 199 - i, so slice(98, 101) gives 101,100,99. Sorting moves the
    // stored values to the front and leaves the holes behind them, with the length still 4.
    const Case cases[] = {
        {"a hole is undefined and not enumerated",
         "var a = []; a[3] = 'x'; trace(a.length); trace(a); var n = 0; for (var k in a) n++; "
         "trace(n);",
         "4|undefined,undefined,undefined,x|1"},
        {"a length alone stores nothing",
         "var a = new Array(5); var n = 0; for (var k in a) n++; "
         "trace(a.length + ' ' + n);",
         "5 0"},
        {"delete leaves a hole", "var a = [1, 2, 3]; delete a[1]; trace(a.length); trace(a);",
         "3|1,undefined,3"},
        {"filled from the far end",
         "var a = []; for (var i = 199; i >= 0; i--) a[i] = i; "
         "trace(a.length); trace(a[0] + a[100] + a[199]); a.reverse(); "
         "trace(a[0] + ' ' + a[199]); trace(a.slice(98, 101));",
         "200|299|199 0|101,100,99"},
        {"shortening drops far elements",
         "var a = []; a[1000] = 1; a.length = 10; trace(a.length); trace(a[1000]); a[1000] = 2; "
         "trace(a.length); trace(a.pop()); trace(a.length);",
         "10|undefined|1001|2|1000"},
        {"the largest index, and one past it",
         "var a = [1]; a[4294967294] = 2; trace(a.length); a[4294967295] = 3; trace(a.length); "
         "trace(a[4294967295]); trace(a.push(4)); trace(a[4294967294]);",
         "4294967295|4294967295|3|4294967295|2"},
        {"sorting a sparse array",
         "var a = []; a[3] = 'b'; a[1] = 'a'; a.sort(); trace(a[0] + a[1]); "
         "trace(a.length);",
         "ab|4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinedTraceOf(c.source), c.trace) << c.name;
}

} // namespace
} // namespace avm1::test
