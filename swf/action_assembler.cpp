/*
 * Builds SWF action bytecode by appending encoded instructions to one buffer through chainable
 * calls. Sizes and branch distances unknown at that moment are left as placeholders and patched
 * later: body lengths when the body closes, branch offsets in finish. Open function, With and Try
 * bodies form a stack, so they must be closed in reverse order of opening. An error does not
 * interrupt the chain; the first one is kept and finish returns it instead of the bytes.
 */
#include "swf/action_assembler.h"

namespace swf {
namespace {

// Writes low byte first, as SWF stores integers: 0x1234 becomes 34 12. Both bytes must already be
// in the buffer.
void patch16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Try record layout after code and length: flags, TrySize, CatchSize, FinallySize.
constexpr std::uint32_t tryFlagsInRecord = 3;

} // namespace

// Keeps only the first message, since later failures are often consequences of it.
void ActionAssembler::fail(std::string message) {
    if (m_error.empty()) m_error = std::move(message);
}

std::uint32_t ActionAssembler::size() const {
    return static_cast<std::uint32_t>(m_bytes.size());
}

// The id is the label's index in m_labels, and -1 marks it as not yet bound. A label may be used
// in branches before it is bound.
ActionAssembler::Label ActionAssembler::newLabel() {
    m_labels.push_back(-1);
    return Label{static_cast<std::uint32_t>(m_labels.size() - 1)};
}

ActionAssembler& ActionAssembler::bind(Label label) {
    if (label.id >= m_labels.size()) {
        fail("bind of a label from another assembler");
    } else if (m_labels[label.id] >= 0) {
        fail("label bound twice");
    } else {
        // The label names the position of the next instruction to be appended. Binding at the very
        // start gives 0, which is why unbound is negative.
        m_labels[label.id] = size();
    }
    return *this;
}

// The other emitting methods end up here, so this is where an encoding failure enters m_error.
ActionAssembler& ActionAssembler::action(const Instruction& instruction) {
    auto result = encodeInstruction(instruction, m_bytes);
    if (!result.ok()) fail(result.error().message);
    return *this;
}

// For actions that carry no operands; the operands keep their default state.
ActionAssembler& ActionAssembler::action(ActionCode code) {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(code);
    return action(instruction);
}

ActionAssembler& ActionAssembler::push(std::initializer_list<PushValue> values) {
    return push(std::vector<PushValue>(values));
}

ActionAssembler& ActionAssembler::push(std::vector<PushValue> values) {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::Push);
    instruction.operands = PushOperands{std::move(values)};
    return action(instruction);
}

ActionAssembler& ActionAssembler::emitBranch(ActionCode code, Label label) {
    if (label.id >= m_labels.size()) {
        fail("branch to a label from another assembler");
        return *this;
    }
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(code);
    instruction.operands = BranchOperand{};
    action(instruction);
    // The offset is the instruction's last two bytes, and it counts from the end of the
    // instruction. A jump at position 0 takes five bytes (code, two for length, two for offset),
    // so the field to patch is at 3 and distances start from 5.
    m_branches.push_back(Fixup{size() - 2, size(), label.id});
    return *this;
}

ActionAssembler& ActionAssembler::jump(Label label) {
    return emitBranch(ActionCode::Jump, label);
}
ActionAssembler& ActionAssembler::branchIfTrue(Label label) {
    return emitBranch(ActionCode::If, label);
}

ActionAssembler& ActionAssembler::gotoFrame(std::uint16_t frame) {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::GotoFrame);
    instruction.operands = FrameOperand{frame};
    return action(instruction);
}

ActionAssembler& ActionAssembler::getUrl(std::string url, std::string target) {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::GetURL);
    instruction.operands = GetUrlOperands{std::move(url), std::move(target)};
    return action(instruction);
}

ActionAssembler& ActionAssembler::setTarget(std::string target) {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::SetTarget);
    instruction.operands = StringOperand{std::move(target)};
    return action(instruction);
}

// This label is text stored in the instruction, a frame label of the movie. It has nothing to do
// with the Label positions set by bind.
ActionAssembler& ActionAssembler::goToLabel(std::string label) {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::GoToLabel);
    instruction.operands = StringOperand{std::move(label)};
    return action(instruction);
}

ActionAssembler& ActionAssembler::getUrl2(std::uint8_t flags) {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::GetURL2);
    instruction.operands = GetUrl2Operands{flags};
    return action(instruction);
}

ActionAssembler& ActionAssembler::gotoFrame2(bool play, std::uint16_t sceneBias) {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::GotoFrame2);
    GotoFrame2Operands operands;
    // Bit 0 asks for playing after the jump and bit 1 says that a scene bias is present. Playing
    // with a bias of 10 gives 0x03; a bias of 0 counts as none and gives 0x01.
    operands.flags = static_cast<std::uint8_t>((play ? 0x01 : 0) | (sceneBias ? 0x02 : 0));
    operands.sceneBias = sceneBias;
    instruction.operands = operands;
    return action(instruction);
}

ActionAssembler& ActionAssembler::storeRegister(std::uint8_t reg) {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::StoreRegister);
    instruction.operands = ByteOperand{reg};
    return action(instruction);
}

ActionAssembler& ActionAssembler::constantPool(std::vector<std::string> constants) {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::ConstantPool);
    instruction.operands = ConstantPoolOperands{std::move(constants)};
    return action(instruction);
}

ActionAssembler& ActionAssembler::beginFunction(std::string name,
                                                std::vector<std::string> parameters) {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::DefineFunction);
    DefineFunctionOperands operands;
    operands.name = std::move(name);
    operands.parameters = std::move(parameters);
    instruction.operands = std::move(operands);
    action(instruction);
    // The body size is the last field of the function header, so it sits in the two bytes just
    // written, and the body starts right after them. endFunction fills it in.
    m_open.push_back(OpenBody{OpenBody::Kind::Function, size() - 2, size()});
    return *this;
}

ActionAssembler& ActionAssembler::beginFunction2(std::string name, std::uint8_t registerCount,
                                                 std::uint16_t flags,
                                                 std::vector<RegisterParameter> parameters) {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::DefineFunction2);
    DefineFunction2Operands operands;
    operands.name = std::move(name);
    operands.registerCount = registerCount;
    operands.flags = flags;
    operands.parameters = std::move(parameters);
    instruction.operands = std::move(operands);
    action(instruction);
    // This header also ends with the two-byte body size, so endFunction serves both forms.
    m_open.push_back(OpenBody{OpenBody::Kind::Function, size() - 2, size()});
    return *this;
}

ActionAssembler& ActionAssembler::endFunction() {
    // Only the innermost open body can be closed. With a With still open inside the function, this
    // records an error and leaves the stack as it was.
    if (m_open.empty() || m_open.back().kind != OpenBody::Kind::Function) {
        fail("endFunction without a function");
        return *this;
    }
    auto body = m_open.back();
    m_open.pop_back();
    // Counts only the bytes after the header. If the header ends at 20 and the body at 32, the
    // length 12 goes into bytes 18 and 19; an empty body gives 0.
    std::size_t length = size() - body.start;
    // The patch below would then hold a truncated length, but the recorded error keeps finish from
    // returning those bytes.
    if (length > 0xFFFF) fail("function body longer than 65535 bytes");
    patch16(m_bytes, body.sizeAt, static_cast<std::uint16_t>(length));
    return *this;
}

ActionAssembler& ActionAssembler::beginWith() {
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::With);
    instruction.operands = WithOperands{};
    action(instruction);
    // As with functions, the size is the last two bytes of the instruction and the body follows
    // directly.
    m_open.push_back(OpenBody{OpenBody::Kind::With, size() - 2, size()});
    return *this;
}

ActionAssembler& ActionAssembler::endWith() {
    if (m_open.empty() || m_open.back().kind != OpenBody::Kind::With) {
        fail("endWith without a With");
        return *this;
    }
    auto body = m_open.back();
    m_open.pop_back();
    std::size_t length = size() - body.start;
    if (length > 0xFFFF) fail("With body longer than 65535 bytes");
    patch16(m_bytes, body.sizeAt, static_cast<std::uint16_t>(length));
    return *this;
}

ActionAssembler& ActionAssembler::beginTryWith(std::uint8_t flags, const TryOperands& operands) {
    // Taken before encoding because the record ends with a catch name of variable length or a
    // register, so the size fields cannot be found by counting back from its end.
    std::uint32_t recordStart = size();
    Instruction instruction;
    instruction.code = static_cast<std::uint8_t>(ActionCode::Try);
    TryOperands value = operands;
    value.flags = flags;
    instruction.operands = value;
    action(instruction);
    // For Try, sizeAt is the position of the flags byte, not of a size; closeTryStage and the
    // catch and finally steps count from there. The first stage, 0, is the try block itself.
    m_open.push_back(OpenBody{OpenBody::Kind::Try, recordStart + tryFlagsInRecord, size(), 0});
    return *this;
}

// Flags start at 0, meaning the caught value goes to a named variable. The bit for having a catch
// block is set only when beginCatch is called.
ActionAssembler& ActionAssembler::beginTry(std::string catchName) {
    TryOperands operands;
    operands.catchName = std::move(catchName);
    return beginTryWith(0, operands);
}

ActionAssembler& ActionAssembler::beginTry(std::uint8_t catchRegister) {
    TryOperands operands;
    operands.catchRegister = catchRegister;
    // Bit 0x04 says that the catch target is a register number instead of a name.
    return beginTryWith(0x04, operands);
}

void ActionAssembler::closeTryStage(OpenBody& body) {
    std::size_t length = size() - body.start;
    if (length > 0xFFFF) fail("try block longer than 65535 bytes");
    // Stages 0, 1 and 2 (try, catch, finally) select the size at flags + 1, + 3 or + 5. For a
    // record at position 0 the flags are at 3, so the sizes are at 4, 6 and 8.
    patch16(m_bytes, body.sizeAt + 1 + 2 * body.tryStage, static_cast<std::uint16_t>(length));
}

ActionAssembler& ActionAssembler::beginCatch() {
    // A catch can only follow the try block directly, not another catch or a finally.
    if (m_open.empty() || m_open.back().kind != OpenBody::Kind::Try ||
        m_open.back().tryStage != 0) {
        fail("beginCatch outside a try block");
        return *this;
    }
    auto& body = m_open.back();
    // The try block's length must be written before tryStage and start move on, as both are used
    // to compute and place it.
    closeTryStage(body);
    m_bytes[body.sizeAt] |= 0x01;
    body.tryStage = 1;
    body.start = size();
    return *this;
}

ActionAssembler& ActionAssembler::beginFinally() {
    // Allowed from the try block or from the catch block, so a try may have a finally without a
    // catch. A second finally is refused.
    if (m_open.empty() || m_open.back().kind != OpenBody::Kind::Try ||
        m_open.back().tryStage == 2) {
        fail("beginFinally outside a try or catch block");
        return *this;
    }
    auto& body = m_open.back();
    closeTryStage(body);
    m_bytes[body.sizeAt] |= 0x02;
    body.tryStage = 2;
    body.start = size();
    return *this;
}

ActionAssembler& ActionAssembler::endTry() {
    if (m_open.empty() || m_open.back().kind != OpenBody::Kind::Try) {
        fail("endTry without a try");
        return *this;
    }
    // Closes whichever stage is current; the earlier ones got their lengths when the next stage
    // began.
    closeTryStage(m_open.back());
    m_open.pop_back();
    return *this;
}

engine::Result<std::vector<std::uint8_t>> ActionAssembler::finish(bool appendEnd) {
    if (!m_open.empty()) fail("a function, With or Try body is not closed");
    // Branches wait until here because a label may be bound after the branches that use it. Labels
    // that no branch uses may stay unbound.
    for (const auto& branch : m_branches) {
        std::int64_t target = m_labels[branch.label];
        if (target < 0) {
            fail("branch to a label that is never bound");
            break;
        }
        // Measured from the end of the branch instruction. For a jump ending at 5, a label at 12
        // gives 7, and a label at 0 gives -5, stored as FB FF.
        std::int64_t offset = target - std::int64_t(branch.from);
        if (offset < -32768 || offset > 32767) {
            fail("branch farther than 32767 bytes");
            break;
        }
        patch16(m_bytes, branch.patchAt, static_cast<std::uint16_t>(offset));
    }
    if (!m_error.empty()) return engine::makeError(m_error);
    // The end byte goes into a copy, so m_bytes does not gain one each time finish is called.
    std::vector<std::uint8_t> bytes = m_bytes;
    if (appendEnd) bytes.push_back(0);
    return bytes;
}

} // namespace swf
