// Action blocks written byte by byte: how Try regions steer a throw or a return while the bytes
// run as laid out, and where the player stops on actions it cannot decode.
#include "engine/avm1/standalone.h"
#include "swf/action_assembler.h"

#include <gtest/gtest.h>

namespace avm1::test {
namespace {

using swf::ActionAssembler;
using swf::ActionCode;
using swf::PushValue;

ActionAssembler& trace(ActionAssembler& a, const char* text) {
    return a.push({PushValue::ofString(text)}).action(ActionCode::Trace);
}

std::vector<std::string> run(ActionAssembler& a) {
    auto bytes = a.finish();
    if (!bytes) {
        ADD_FAILURE() << bytes.error().describe();
        return {};
    }
    return runActionBlock(*bytes).trace;
}

using Lines = std::vector<std::string>;

TEST(Avm1Bytecode, TryBlocksRunAsLaidOut) {
    {
        // Nothing jumps over the catch block: it runs after the try block without a throw.
        ActionAssembler a;
        a.beginTry("e");
        trace(a, "try");
        a.beginCatch();
        trace(a, "catch");
        a.endTry();
        trace(a, "after");
        EXPECT_EQ(run(a), (Lines{"try", "catch", "after"})) << "fall through";
    }
    {
        // End inside a try block ends the list; the finally block does not run.
        ActionAssembler a;
        a.beginTry("e");
        trace(a, "try");
        a.action(ActionCode::End);
        a.beginFinally();
        trace(a, "finally");
        a.endTry();
        EXPECT_EQ(run(a), (Lines{"try"})) << "end";
    }
    {
        // A throw in the catch block goes through the finally block and on to the outer catch,
        // which takes it once the finally block is left.
        ActionAssembler a;
        ActionAssembler::Label done = a.newLabel();
        a.beginTry("outer");
        a.beginTry("e");
        a.push({PushValue::ofString("first")}).action(ActionCode::Throw);
        a.beginCatch();
        a.push({PushValue::ofString("second")}).action(ActionCode::Throw);
        a.beginFinally();
        trace(a, "finally");
        a.endTry();
        trace(a, "not reached");
        a.jump(done);
        a.beginCatch();
        a.push({PushValue::ofString("outer")}).action(ActionCode::GetVariable);
        a.action(ActionCode::Trace);
        a.endTry();
        a.bind(done);
        EXPECT_EQ(run(a), (Lines{"finally", "second"})) << "throw in catch";
    }
}

// A return in a try block holds while the finally block runs and completes when control jumps
// out of it; a jump out of a try block disarms its catch.
TEST(Avm1Bytecode, ReturnHeldByFinallyCompletesOnLeavingIt) {
    ActionAssembler a;
    ActionAssembler::Label out = a.newLabel();
    ActionAssembler::Label after = a.newLabel();
    a.beginFunction("f", {});
    a.beginTry("e");
    a.push({PushValue::ofString("held")}).action(ActionCode::Return);
    a.beginFinally();
    trace(a, "finally");
    a.jump(out);
    a.endTry();
    a.bind(out);
    trace(a, "after the finally block");
    a.endFunction();
    a.beginTry("e");
    a.jump(after); // leaves the try block: the catch below is no longer armed
    a.beginCatch();
    trace(a, "catch");
    a.endTry();
    a.bind(after);
    a.push({PushValue::ofInteger(0), PushValue::ofString("f")});
    a.action(ActionCode::CallFunction).action(ActionCode::Trace);
    a.push({PushValue::ofString("uncaught")}).action(ActionCode::Throw);
    trace(a, "not reached");
    EXPECT_EQ(run(a), (Lines{"finally", "held"}));
}

TEST(Avm1Bytecode, UndecodableActionsStopTheList) {
    using B = std::vector<std::uint8_t>;
    const B traceA = {0x96, 0x03, 0x00, 0x00, 'a', 0x00, 0x26};
    struct Case {
        const char* name;
        B damaged;
    };
    const Case cases[] = {
        {"push of an unknown type", {0x96, 0x02, 0x00, 0x0A, 0x00}},
        {"push string without its terminator", {0x96, 0x02, 0x00, 0x00, 'x'}},
        {"push double cut short", {0x96, 0x05, 0x00, 0x06, 0x00, 0x00, 0xF0, 0x3F}},
        {"push integer cut short", {0x96, 0x03, 0x00, 0x07, 0x01, 0x00}},
        {"jump without its offset", {0x99, 0x01, 0x00, 0x00}},
        {"goto frame without its frame", {0x81, 0x00, 0x00}},
        {"constant pool with fewer strings than it counts",
         {0x88, 0x04, 0x00, 0x02, 0x00, 'a', 0x00}},
        {"get url without a target", {0x83, 0x02, 0x00, 'u', 0x00}},
        {"function whose parameters run past the record",
         {0x9B, 0x05, 0x00, 'f', 0x00, 0x02, 0x00, 'p'}},
        {"try without its sizes", {0x8F, 0x03, 0x00, 0x01, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        B block = traceA;
        block.insert(block.end(), c.damaged.begin(), c.damaged.end());
        block.insert(block.end(), traceA.begin(), traceA.end());
        EXPECT_EQ(runActionBlock(block).trace, Lines{"a"}) << c.name;
    }
    // An action whose length runs past the block stops it too.
    EXPECT_EQ(
        runActionBlock(B{0x96, 0x03, 0x00, 0x00, 'a', 0x00, 0x26, 0x96, 0x09, 0x00, 0x00}).trace,
        Lines{"a"});
    // Codes outside the action set are skipped by their length, and the list goes on.
    B unknown = traceA;
    unknown.insert(unknown.end(), {0xC0, 0x02, 0x00, 0x12, 0x34, 0x05});
    unknown.insert(unknown.end(), traceA.begin(), traceA.end());
    EXPECT_EQ(runActionBlock(unknown).trace, (Lines{"a", "a"}));
}

// Actions are decoded where control arrives: a jump into the payload of an action already run
// decodes the bytes there as actions of their own.
TEST(Avm1Bytecode, JumpIntoAnActionDecodesFromThere) {
    using B = std::vector<std::uint8_t>;
    const B block = {
        0x96, 0x09, 0x00, 0x06,                         // push a double whose bytes are
        0x96, 0x02, 0x00, 0x05, 0x01, 0x26, 0x00, 0x00, //   push true, trace, end
        0x17,                                           // pop
        0x96, 0x03, 0x00, 0x00, 'a',  0x00, 0x26,       // trace "a"
        0x99, 0x02, 0x00, 0xEB, 0xFF,                   // jump back to offset 4
    };
    EXPECT_EQ(runActionBlock(block).trace, (Lines{"a", "true"}));
}

TEST(Avm1Bytecode, ConstantsOutsideThePoolAreUndefined) {
    using B = std::vector<std::uint8_t>;
    // No pool yet, then index 1 of a one-string pool, then index 0 of it.
    const B block = {0x96, 0x02, 0x00, 0x08, 0x00, 0x26,        // before any pool
                     0x88, 0x04, 0x00, 0x01, 0x00, 'c',  0x00,  // pool "c"
                     0x96, 0x02, 0x00, 0x08, 0x01, 0x26,        // past its end
                     0x96, 0x03, 0x00, 0x09, 0x00, 0x00, 0x26}; // 16-bit index 0
    EXPECT_EQ(runActionBlock(block).trace, (Lines{"undefined", "undefined", "c"}));
}

// Functions that keep everything in registers, whatever the compiler would emit: `this` preloaded
// into the first register, parameters sharing a register (the later one wins, an argument left
// out making it undefined) and a parameter numbered past the registers (it is dropped).
TEST(Avm1Bytecode, RegisterFunctionsFillTheirRegistersInOrder) {
    using swf::RegisterParameter;
    constexpr std::uint16_t preloadThis = 0x0001, suppressThis = 0x0002, suppressArguments = 0x0008,
                            suppressSuper = 0x0020;
    struct Case {
        const char* what;
        std::uint16_t flags;
        std::vector<RegisterParameter> parameters;
        std::vector<PushValue> arguments; // in call order
        Lines trace;                      // registers 1 to 3
    };
    const Case cases[] = {
        {"this then parameters",
         preloadThis | suppressArguments | suppressSuper,
         {{2, "a"}, {3, "b"}},
         {PushValue::ofString("x")},
         {"o", "x", "undefined"}},
        {"shared register, both given",
         suppressThis | suppressArguments | suppressSuper,
         {{1, "a"}, {1, "b"}},
         {PushValue::ofString("x"), PushValue::ofString("y")},
         {"y", "undefined", "undefined"}},
        {"shared register, one given",
         suppressThis | suppressArguments | suppressSuper,
         {{1, "a"}, {1, "b"}},
         {PushValue::ofString("x")},
         {"undefined", "undefined", "undefined"}},
        {"past the registers",
         suppressThis | suppressArguments | suppressSuper,
         {{1, "a"}, {200, "b"}},
         {PushValue::ofString("x"), PushValue::ofString("y")},
         {"x", "undefined", "undefined"}},
    };
    for (const Case& c : cases) {
        ActionAssembler a;
        a.push({PushValue::ofString("f")});
        a.beginFunction2("", 3, c.flags, c.parameters);
        a.push({PushValue::ofRegister(1)}).action(ActionCode::Trace);
        a.push({PushValue::ofRegister(2)}).action(ActionCode::Trace);
        a.push({PushValue::ofRegister(3)}).action(ActionCode::Trace);
        a.endFunction();
        a.action(ActionCode::SetVariable);
        // o = {toString: function that answers "o", m: f}; o.m(arguments...)
        a.push({PushValue::ofString("o"), PushValue::ofString("toString")});
        a.beginFunction2("", 0, suppressThis | suppressArguments | suppressSuper, {});
        a.push({PushValue::ofString("o")}).action(ActionCode::Return);
        a.endFunction();
        a.push({PushValue::ofString("m"), PushValue::ofString("f")})
            .action(ActionCode::GetVariable);
        a.push({PushValue::ofInteger(2)}).action(ActionCode::InitObject);
        a.action(ActionCode::SetVariable);
        std::vector<PushValue> call(c.arguments.rbegin(), c.arguments.rend());
        call.push_back(PushValue::ofInteger(std::int32_t(c.arguments.size())));
        call.push_back(PushValue::ofString("o"));
        a.push(call).action(ActionCode::GetVariable);
        a.push({PushValue::ofString("m")}).action(ActionCode::CallMethod).action(ActionCode::Pop);
        EXPECT_EQ(run(a), c.trace) << c.what;
    }
}

} // namespace
} // namespace avm1::test
