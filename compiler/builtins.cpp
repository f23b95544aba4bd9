/*
 * Turns calls to the player's global functions into their dedicated actions instead of ordinary
 * function calls. A call is first looked up in a table of functions that map to one action each;
 * the rest have their own branch, which picks operands and stack order. Where arguments are
 * literals, some branches use a compact record with the values built in, and otherwise push them
 * for a stack-based action. Argument counts are checked before anything is emitted, and a
 * successful call leaves exactly one value when the caller wants it and none when it does not.
 */
#include "base/text.h"
#include "compiler/codegen.h"
#include "swf/clip_properties.h"

#include <array>
#include <string_view>

namespace ascompiler {

using swf::ActionCode;

namespace {

// Resolves a clip property at compile time, written bare as _x or quoted as "_x". Any other
// expression gives nullopt, as does an unknown name, so a property whose index is 0 stays distinct
// from a failed lookup.
std::optional<int> propertyIndex(const Expr& expr) {
    std::string name;
    if (expr.kind == ExprKind::Identifier)
        name = as<IdentifierExpr>(expr).name;
    else if (expr.kind == ExprKind::String)
        name = as<StringExpr>(expr).value;
    else
        return std::nullopt;
    if (auto property = swf::clipPropertyNamed(name)) return static_cast<int>(*property);
    return std::nullopt;
}

// Actions that take their operands straight from the stack and push one result.
struct SimpleBuiltin {
    std::string_view name;
    std::size_t arguments;
    ActionCode action;
    // When false the action leaves nothing on the stack, so a wanted value has to be pushed
    // separately.
    bool pushesResult;
};

// The array size must match the rows: with too few, the remaining entries would be
// value-initialized with an empty name, and with too many it does not compile.
constexpr std::array<SimpleBuiltin, 21> simpleBuiltins = {{
    {"play", 0, ActionCode::Play, false},
    {"stop", 0, ActionCode::Stop, false},
    {"nextFrame", 0, ActionCode::NextFrame, false},
    {"prevFrame", 0, ActionCode::PreviousFrame, false},
    {"stopAllSounds", 0, ActionCode::StopSounds, false},
    {"toggleHighQuality", 0, ActionCode::ToggleQuality, false},
    {"stopDrag", 0, ActionCode::EndDrag, false},
    {"trace", 1, ActionCode::Trace, false},
    {"getTimer", 0, ActionCode::GetTime, true},
    {"random", 1, ActionCode::RandomNumber, true},
    {"int", 1, ActionCode::ToInteger, true},
    {"chr", 1, ActionCode::AsciiToChar, true},
    {"ord", 1, ActionCode::CharToAscii, true},
    {"mbchr", 1, ActionCode::MBAsciiToChar, true},
    {"mbord", 1, ActionCode::MBCharToAscii, true},
    {"length", 1, ActionCode::StringLength, true},
    {"mblength", 1, ActionCode::MBStringLength, true},
    {"substring", 3, ActionCode::StringExtract, true},
    {"mbsubstring", 3, ActionCode::MBStringExtract, true},
    {"targetPath", 1, ActionCode::TargetPath, true},
    {"eval", 1, ActionCode::GetVariable, true},
}};

// Points into the tree, so the result is valid only while the node lives. An empty literal still
// gives a non-null pointer; null means the value is not known at compile time.
const std::string* literalString(const Expr& expr) {
    return expr.kind == ExprKind::String ? &as<StringExpr>(expr).value : nullptr;
}

} // namespace

// Returns true when the name is a builtin, even if an error was reported, and false with nothing
// emitted when it is not. `want` tells whether the surrounding code uses the call's value.
bool CodeGenerator::emitBuiltinCall(const CallExpr& call, const std::string& name, bool want) {
    const auto& args = call.arguments;
    // Inclusive bounds. One failed call reports, for example, "expected 1 to 2 arguments to
    // fscommand"; the singular is used only when the maximum is 1.
    auto arity = [&](std::size_t minimum, std::size_t maximum) {
        if (args.size() >= minimum && args.size() <= maximum) return true;
        std::string count = minimum == maximum
                                ? std::to_string(minimum)
                                : std::to_string(minimum) + " to " + std::to_string(maximum);
        error(call.position,
              "expected " + count + " argument" + (maximum == 1 ? "" : "s") + " to " + name);
        return false;
    };
    // The method argument of getURL, loadMovie and loadVariables.
    auto sendMethod = [&](std::size_t index) -> std::uint8_t {
        if (args.size() <= index) return 0;
        const std::string* method = literalString(*args[index]);
        if (method && base::equalsIgnoringCase(*method, "GET")) return 1;
        if (method && base::equalsIgnoringCase(*method, "POST")) return 2;
        error(args[index]->position, "expected \"GET\" or \"POST\"");
        return 0;
    };
    // Supplies the value of a builtin whose action pushes none.
    auto finishStatement = [&] {
        if (want) m_assembler.pushUndefined();
    };

    for (const SimpleBuiltin& builtin : simpleBuiltins) {
        if (builtin.name != name) continue;
        if (!arity(builtin.arguments, builtin.arguments)) return true;
        // Pushed in source order, which leaves the last argument on top for the action.
        for (const ExprPtr& argument : args)
            emitExpr(*argument);
        m_assembler.op(builtin.action);
        if (builtin.pushesResult) {
            if (!want) m_assembler.op(ActionCode::Pop);
        } else {
            finishStatement();
        }
        return true;
    }

    if (name == "fscommand") {
        if (!arity(1, 2)) return true;
        const std::string* command = literalString(*args[0]);
        const std::string* parameters = args.size() > 1 ? literalString(*args[1]) : nullptr;
        // `parameters` is null both when absent and when not a literal, so the count tells them
        // apart. fscommand("quit") becomes one GetURL record with the URL "FSCommand:quit"; a
        // computed part moves both strings to the stack.
        if (command && (args.size() == 1 || parameters)) {
            m_assembler.instruction(
                ActionCode::GetURL,
                swf::GetUrlOperands{"FSCommand:" + *command, parameters ? *parameters : ""});
        } else {
            m_assembler.pushString("FSCommand:");
            emitExpr(*args[0]);
            m_assembler.op(ActionCode::StringAdd);
            if (args.size() > 1)
                emitExpr(*args[1]);
            else
                m_assembler.pushString("");
            m_assembler.instruction(ActionCode::GetURL2, swf::GetUrl2Operands{0});
        }
        finishStatement();
        return true;
    }
    if (name == "getURL") {
        if (!arity(1, 3)) return true;
        const std::string* url = literalString(*args[0]);
        const std::string* target = args.size() > 1 ? literalString(*args[1]) : nullptr;
        // GetURL holds just a URL and a target, so a call that names a method takes the stack form
        // even if all its arguments are literals.
        if (url && args.size() < 3 && (args.size() == 1 || target)) {
            m_assembler.instruction(ActionCode::GetURL,
                                    swf::GetUrlOperands{*url, target ? *target : ""});
        } else {
            emitExpr(*args[0]);
            if (args.size() > 1)
                emitExpr(*args[1]);
            else
                m_assembler.pushString("");
            m_assembler.instruction(ActionCode::GetURL2, swf::GetUrl2Operands{sendMethod(2)});
        }
        finishStatement();
        return true;
    }
    if (name == "loadMovie" || name == "loadVariables" || name == "loadMovieNum" ||
        name == "loadVariablesNum") {
        if (!arity(2, 3)) return true;
        // The suffix selects a level number over a clip target, and the prefix selects variables
        // over a movie. loadVariablesNum("a.txt", 2, "POST") gets flags 2 plus loadVariablesFlag,
        // and its target is built as "_level2".
        bool toLevel = name.size() > 3 && name.compare(name.size() - 3, 3, "Num") == 0;
        bool variables = name.rfind("loadVariables", 0) == 0;
        std::uint8_t flags = sendMethod(2);
        if (variables) flags |= swf::GetUrl2Operands::loadVariablesFlag;
        if (!toLevel) flags |= swf::GetUrl2Operands::loadTargetFlag;
        emitExpr(*args[0]);
        if (toLevel) {
            m_assembler.pushString("_level");
            emitExpr(*args[1]);
            // With a string on the left, Add2 concatenates, so the level number becomes part of
            // the name.
            m_assembler.op(ActionCode::Add2);
        } else {
            emitExpr(*args[1]);
        }
        m_assembler.instruction(ActionCode::GetURL2, swf::GetUrl2Operands{flags});
        finishStatement();
        return true;
    }
    if (name == "unloadMovie" || name == "unloadMovieNum") {
        if (!arity(1, 1)) return true;
        // The URL goes below the target, the same order as for loadMovie.
        m_assembler.pushString("");
        if (name == "unloadMovieNum") {
            m_assembler.pushString("_level");
            emitExpr(*args[0]);
            m_assembler.op(ActionCode::Add2);
            m_assembler.instruction(ActionCode::GetURL2, swf::GetUrl2Operands{0});
        } else {
            emitExpr(*args[0]);
            m_assembler.instruction(ActionCode::GetURL2,
                                    swf::GetUrl2Operands{swf::GetUrl2Operands::loadTargetFlag});
        }
        finishStatement();
        return true;
    }
    if (name == "gotoAndPlay" || name == "gotoAndStop") {
        if (!arity(1, 2)) return true;
        const bool play = name == "gotoAndPlay";
        const Expr& frame = *args.back(); // a scene name first is ignored: one scene per movie
        // GotoFrame counts from 0 in 16 bits: frame 1 is stored as 0 and 65536 as 65535. The range
        // is tested first so that the cast to int is defined. Numbers such as 0 or 2.5 fail here
        // and are pushed for GotoFrame2.
        if (frame.kind == ExprKind::Number && as<NumberExpr>(frame).value >= 1 &&
            as<NumberExpr>(frame).value <= 65536 &&
            as<NumberExpr>(frame).value == static_cast<int>(as<NumberExpr>(frame).value)) {
            m_assembler.instruction(
                ActionCode::GotoFrame,
                swf::FrameOperand{static_cast<std::uint16_t>(as<NumberExpr>(frame).value - 1)});
            // GotoFrame and GoToLabel carry no play flag, so playing needs its own action;
            // GotoFrame2 has it in the lowest flag bit.
            if (play) m_assembler.op(ActionCode::Play);
        } else if (const std::string* label = literalString(frame)) {
            m_assembler.instruction(ActionCode::GoToLabel, swf::StringOperand{*label});
            if (play) m_assembler.op(ActionCode::Play);
        } else {
            emitExpr(frame);
            swf::GotoFrame2Operands operands;
            operands.flags = play ? 0x01 : 0x00;
            m_assembler.instruction(ActionCode::GotoFrame2, operands);
        }
        finishStatement();
        return true;
    }
    if (name == "call") {
        if (!arity(1, 1)) return true;
        emitExpr(*args[0]);
        m_assembler.op(ActionCode::Call);
        finishStatement();
        return true;
    }
    if (name == "set") {
        if (!arity(2, 2)) return true;
        emitExpr(*args[0]);
        emitExpr(*args[1]);
        // SetVariable expects the value on top and the variable's name beneath it.
        m_assembler.op(ActionCode::SetVariable);
        finishStatement();
        return true;
    }
    if (name == "getProperty" || name == "setProperty") {
        const bool set = name == "setProperty";
        if (!arity(set ? 3 : 2, set ? 3 : 2)) return true;
        // Resolved before emitting, so a bad property leaves no half-built operands on the stack.
        std::optional<int> index = propertyIndex(*args[1]);
        if (!index) {
            error(args[1]->position, "expected a clip property such as _x or _visible");
            return true;
        }
        emitExpr(*args[0]);
        m_assembler.pushNumber(*index);
        if (set) {
            emitExpr(*args[2]);
            m_assembler.op(ActionCode::SetProperty);
            finishStatement();
        } else {
            m_assembler.op(ActionCode::GetProperty);
            if (!want) m_assembler.op(ActionCode::Pop);
        }
        return true;
    }
    if (name == "duplicateMovieClip") {
        if (!arity(3, 3)) return true;
        emitExpr(*args[0]);
        emitExpr(*args[1]);
        // Script-made clips live above the depths the timeline uses.
        if (args[2]->kind == ExprKind::Number) {
            // A literal depth is added here, so 5 is pushed as 16389; any other expression gets
            // the same offset at run time.
            m_assembler.pushNumber(as<NumberExpr>(*args[2]).value + 16384);
        } else {
            emitExpr(*args[2]);
            m_assembler.pushNumber(16384);
            m_assembler.op(ActionCode::Add2);
        }
        m_assembler.op(ActionCode::CloneSprite);
        finishStatement();
        return true;
    }
    if (name == "removeMovieClip") {
        if (!arity(1, 1)) return true;
        emitExpr(*args[0]);
        m_assembler.op(ActionCode::RemoveSprite);
        finishStatement();
        return true;
    }
    if (name == "startDrag") {
        // The four bounds are given together or not at all, so 3 to 5 arguments are refused.
        if (args.size() != 1 && args.size() != 2 && args.size() != 6) {
            error(call.position, "expected 1, 2 or 6 arguments to startDrag");
            return true;
        }
        if (args.size() == 6) {
            // StartDrag pops the target first, then the lock flag, the constraint flag and the
            // bounds, so they are pushed in reverse. startDrag(mc, true, 0, 0, 100, 50) pushes 0,
            // 0, 100, 50, 1, true, mc. The arguments are therefore evaluated in that order too,
            // not as written.
            for (std::size_t i = 2; i < 6; ++i)
                emitExpr(*args[i]);
            m_assembler.pushNumber(1);
        } else {
            // Tells StartDrag that no bounds lie beneath, so it does not pop four values that were
            // never pushed.
            m_assembler.pushNumber(0);
        }
        if (args.size() > 1)
            emitExpr(*args[1]);
        else
            m_assembler.pushNumber(0);
        emitExpr(*args[0]);
        m_assembler.op(ActionCode::StartDrag);
        finishStatement();
        return true;
    }
    return false;
}

} // namespace ascompiler
