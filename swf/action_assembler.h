#pragma once
// Writes action blocks from C++ with symbolic jumps: labels are patched when the block is
// finished, and function, With and Try bodies get their sizes from where they end.
//
//     ActionAssembler a;
//     auto done = a.newLabel();
//     a.push({PushValue::ofString("x")}).action(ActionCode::GetVariable).branchIfTrue(done);
//     a.action(ActionCode::Stop).bind(done);
//     auto bytes = a.finish(); // ends with the End action

#include "base/result.h"
#include "swf/instruction.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace swf {

class ActionAssembler {
public:
    struct Label {
        std::uint32_t id = 0;
    };

    Label newLabel();
    ActionAssembler& bind(Label label); // the label stands for the next action written

    ActionAssembler& action(ActionCode code);                // an action without operands
    ActionAssembler& action(const Instruction& instruction); // any action, operands as given
#ifndef emit // Qt defines `emit` as a keyword macro; code that includes Qt uses action()
    ActionAssembler& emit(ActionCode code) {
        return action(code);
    }
    ActionAssembler& emit(const Instruction& instruction) {
        return action(instruction);
    }
#endif
    ActionAssembler& push(std::initializer_list<PushValue> values);
    ActionAssembler& push(std::vector<PushValue> values);
    ActionAssembler& jump(Label label);
    ActionAssembler& branchIfTrue(Label label);
    ActionAssembler& gotoFrame(std::uint16_t frame);
    ActionAssembler& getUrl(std::string url, std::string target);
    ActionAssembler& setTarget(std::string target);
    ActionAssembler& goToLabel(std::string label);
    ActionAssembler& getUrl2(std::uint8_t flags);
    ActionAssembler& gotoFrame2(bool play, std::uint16_t sceneBias = 0);
    ActionAssembler& storeRegister(std::uint8_t reg);
    ActionAssembler& constantPool(std::vector<std::string> constants);

    // Bodies: begin..., the body's actions, then the matching end...
    ActionAssembler& beginFunction(std::string name, std::vector<std::string> parameters);
    ActionAssembler& beginFunction2(std::string name, std::uint8_t registerCount,
                                    std::uint16_t flags, std::vector<RegisterParameter> parameters);
    ActionAssembler& endFunction();
    ActionAssembler& beginWith();
    ActionAssembler& endWith();
    // Try: beginTry, try block, [beginCatch, catch block], [beginFinally, finally block], endTry.
    ActionAssembler& beginTry(std::string catchName);
    ActionAssembler& beginTry(std::uint8_t catchRegister);
    ActionAssembler& beginCatch();
    ActionAssembler& beginFinally();
    ActionAssembler& endTry();

    // Offset the next action will have in the block.
    std::uint32_t size() const;

    // The block with an End action appended (unless `appendEnd` is false). Fails on an unbound
    // label, an unclosed body, a jump or body beyond 32767 / 65535 bytes, or an oversized payload.
    [[nodiscard]] engine::Result<std::vector<std::uint8_t>> finish(bool appendEnd = true);

private:
    struct Fixup {
        std::uint32_t patchAt;   // where the SI16 or UI16 goes
        std::uint32_t from;      // offset the value is relative to
        std::uint32_t label = 0; // for branches
    };
    struct OpenBody {
        enum class Kind { Function, With, Try } kind;
        std::uint32_t sizeAt = 0; // where the UI16 size goes (try: TrySize)
        std::uint32_t start = 0;  // first body byte (try: of the current block)
        int tryStage = 0;         // 0 try, 1 catch, 2 finally
    };

    ActionAssembler& emitBranch(ActionCode code, Label label);
    ActionAssembler& beginTryWith(std::uint8_t flags, const TryOperands& operands);
    void closeTryStage(OpenBody& body);
    void fail(std::string message);

    std::vector<std::uint8_t> m_bytes;
    std::vector<std::int64_t> m_labels; // bound offset, or -1
    std::vector<Fixup> m_branches;
    std::vector<OpenBody> m_open;
    std::string m_error;
};

} // namespace swf
