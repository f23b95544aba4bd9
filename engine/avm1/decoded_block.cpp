/*
 * Turns the raw bytes of an action list into instruction records, one action per call, at the
 * offset asked for. decode reads the header, checks the payload, fills in the operands and appends
 * the record, which m_indexAt then finds by byte offset. Push operands go into one shared list
 * that instructions refer to by range; caches and function templates live in side lists that
 * instructions point into. decodeAnew attaches a fresh block to a piece of code, and trace marks
 * the strings it holds.
 */
#include "engine/avm1/decoded_block.h"

#include "engine/avm1/machine.h"
#include "swf/action_table.h"

#include <cstring>
#include <optional>

namespace avm1 {

namespace {

using Op = swf::ActionCode;

// Whether the payload holds everything the action's layout asks for. The player stops the whole
// action list at an action it cannot decode: data or strings running past the record (a Push is
// checked as its values are read, see decodePush). Codes outside the action set are skipped by
// their length.
bool decodes(std::uint8_t op, Payload p) {
    using Layout = swf::ActionOperands;
    std::optional<swf::ActionInfo> info = swf::actionInfo(op);
    if (!info) return true;
    switch (info->operands) {
    case Layout::None:
        break;
    case Layout::Frame:
    case Layout::Branch:
    case Layout::With:
        p.u16();
        break;
    case Layout::GetUrl:
        p.string();
        p.string();
        break;
    case Layout::WaitForFrame:
        p.u16();
        p.u8();
        break;
    case Layout::String:
        p.string();
        break;
    case Layout::SkipCount:
    case Layout::GetUrl2:
    case Layout::Register:
    case Layout::Byte:
        p.u8();
        break;
    case Layout::GotoFrame2:
        if (p.u8() & 0x02) p.u16();
        break;
    case Layout::Push:
        break; // checked while its values are read (decodePush)
    case Layout::ConstantPool: {
        std::uint16_t count = p.u16();
        // Testing overran each round ends the loop once the data has run out, however large the
        // count claims to be.
        for (std::uint16_t i = 0; i < count && !p.overran(); ++i)
            p.string();
        break;
    }
    case Layout::DefineFunction:
    case Layout::DefineFunction2: {
        bool second = info->operands == Layout::DefineFunction2;
        p.string();
        std::uint16_t count = p.u16();
        if (second) {
            p.u8();
            p.u16();
        }
        for (std::uint16_t i = 0; i < count && !p.overran(); ++i) {
            if (second) p.u8();
            p.string();
        }
        p.u16();
        break;
    }
    case Layout::Try: {
        std::uint8_t flags = p.u8();
        p.u16();
        p.u16();
        p.u16();
        if (flags & 0x04)
            p.u8();
        else
            p.string();
        break;
    }
    }
    return !p.overran();
}

} // namespace

// The bytes are read in place, not copied, so code.bytes has to stay alive and unmoved while
// decode may run. m_indexAt gets one entry per byte, with 0 for an offset not yet decoded.
DecodedBlock::DecodedBlock(const Code& code, const std::shared_ptr<const void>& owner)
    : m_bytes(code.bytes.data())
    , m_size(std::uint32_t(code.bytes.size()))
    , m_owner(owner)
    , m_ownerAddress(owner.get())
    , m_indexAt(code.bytes.size(), 0) {}

// Returns the record's index plus one, since 0 in m_indexAt means none. pc must lie below m_size,
// as the opcode is read before any check. A second call for the same pc appends another record and
// points the entry at that one.
std::uint32_t DecodedBlock::decode(Machine& vm, std::uint32_t pc) {
    Instruction instruction;
    const std::uint8_t op = m_bytes[pc];
    instruction.op = op;
    bool stop = false; // the action cannot be decoded
    std::uint32_t payload = pc + 1, length = 0;
    // Opcodes below 0x80 are a lone byte; the others carry a 16-bit length, low byte first. At pc
    // 10 with length 5, the payload starts at 13 and next is 18.
    if (op >= 0x80) {
        if (pc + 3 > m_size) {
            stop = true;
        } else {
            length = std::uint32_t(m_bytes[pc + 1] | (m_bytes[pc + 2] << 8));
            payload = pc + 3;
        }
    }
    instruction.next = payload + length;
    if (!stop && instruction.next > m_size) stop = true;
    if (!stop) {
        // decodes and decodePush take this by value, so after the check p still stands at the
        // start of the payload for the operand reads below.
        Payload p(m_bytes, payload, instruction.next);
        if (op == std::uint8_t(Op::Push)) {
            stop = !decodePush(vm, p, instruction);
        } else if (op >= 0x80 && !decodes(op, p)) {
            stop = true;
        } else if (op == std::uint8_t(Op::Jump) || op == std::uint8_t(Op::If)) {
            std::int16_t offset = std::int16_t(p.u16());
            // The signed offset counts from the following action: next 18 with offset -18 leads to
            // 0. A sum below zero wraps to a value near 4 billion, so one comparison with the
            // block's size covers both ends.
            instruction.target = std::uint32_t(std::int64_t(instruction.next) + offset);
        } else if (op == std::uint8_t(Op::StoreRegister)) {
            instruction.reg = p.u8();
            instruction.popAfter =
                instruction.next < m_size && m_bytes[instruction.next] == std::uint8_t(Op::Pop);
        } else if (op == std::uint8_t(Op::GetVariable) || op == std::uint8_t(Op::CallFunction) ||
                   op == std::uint8_t(Op::NewObject)) {
            // The instruction keeps the address of its own cache, so m_nameCaches needs a
            // container whose elements stay put as it grows; the same goes for the member slots
            // and functions below.
            instruction.nameCache = &m_nameCaches.emplace_back();
        } else if (op == std::uint8_t(Op::GetMember) || op == std::uint8_t(Op::SetMember)) {
            instruction.memberSlot = &m_memberSlots.emplace_back(0);
        } else if (op == std::uint8_t(Op::DefineFunction) ||
                   op == std::uint8_t(Op::DefineFunction2)) {
            instruction.function = &m_functions.emplace_back();
        }
    }
    // The list ends at an action that cannot be decoded, as it does at an End action.
    if (stop) instruction.op = std::uint8_t(Op::End);
    m_instructions.push_back(instruction);
    m_indexAt[pc] = std::uint32_t(m_instructions.size());
    return m_indexAt[pc];
}

// A record holding a value type the format does not have, or data running past its end, cannot
// be decoded: the action list stops there, as for any action that cannot be decoded.
bool DecodedBlock::decodePush(Machine& vm, Payload p, Instruction& instruction) {
    const std::size_t before = m_pushItems.size();
    auto value = [&](Value v) {
        PushItem item;
        item.value = v;
        m_pushItems.push_back(item);
    };
    auto indexed = [&](PushItem::Kind kind, std::uint16_t index) {
        PushItem item;
        item.kind = kind;
        item.index = index;
        m_pushItems.push_back(item);
    };
    bool valid = true;
    while (valid && !p.atEnd()) {
        std::uint8_t type = p.u8();
        switch (type) {
        case 0:
            value(Value(vm.intern(p.string())));
            break;
        case 1: {
            std::uint32_t bits = p.u32();
            float f;
            std::memcpy(&f, &bits, 4);
            value(Value(double(f)));
            break;
        }
        case 2:
            value(Value::null());
            break;
        case 3:
            value(Value());
            break;
        case 4:
            indexed(PushItem::Kind::Register, p.u8());
            break;
        case 5:
            value(Value(p.u8() != 0));
            break;
        case 6: {
            // The high word comes first: 1.0, with the bits 0x3FF0000000000000, is stored as
            // 0x3FF00000 and then 0.
            std::uint64_t high = p.u32();
            std::uint64_t low = p.u32();
            std::uint64_t bits = (high << 32) | low;
            double d;
            std::memcpy(&d, &bits, 8);
            value(Value(d));
            break;
        }
        case 7:
            // The cast to int32_t brings back the sign: 0xFFFFFFFF becomes -1, not 4294967295.
            value(Value(double(std::int32_t(p.u32()))));
            break;
        case 8:
            indexed(PushItem::Kind::Constant, p.u8());
            break;
        case 9:
            indexed(PushItem::Kind::Constant, p.u16());
            break;
        default:
            valid = false;
            break;
        }
    }
    if (!valid || p.overran()) {
        // Drops what this record added, including values read past its end, and leaves the items
        // of earlier instructions alone.
        m_pushItems.resize(before);
        return false;
    }
    // Positions stay right while later pushes make m_pushItems grow. An empty Push is valid and
    // gives an empty range.
    instruction.pushBegin = std::uint32_t(before);
    instruction.pushEnd = std::uint32_t(m_pushItems.size());
    const std::size_t count = m_pushItems.size() - before;
    auto kind = [&](std::size_t i) { return int(m_pushItems[before + i].kind); };
    if (count == 1) instruction.pushForm = std::uint8_t(pushFormOf(kind(0)));
    if (count == 2) instruction.pushForm = std::uint8_t(pushFormOf(kind(0), kind(1)));
    return true;
}

void DecodedBlock::trace(Tracer& tracer) const {
    // The records refer to these strings without the collector knowing, so each must be marked
    // here, as must any new field that holds a string. Numbers, registers and constant indices
    // hold nothing to mark.
    for (const PushItem& item : m_pushItems)
        if (item.kind == PushItem::Kind::Value && item.value.isString())
            tracer.mark(item.value.asString());
    for (const FunctionTemplate& function : m_functions) {
        tracer.mark(function.script.name);
        if (function.script.parameters)
            for (const FunctionObject::Parameter& parameter : *function.script.parameters)
                tracer.mark(parameter.name);
    }
}

DecodedBlock& decodeAnew(Machine& vm, const Code& code) {
    // The new block starts with nothing decoded and takes the place of any earlier one, so a
    // reference from a previous call must not be used unless something else still owns that block.
    code.decoded = std::make_shared<DecodedBlock>(code, vm.identity());
    vm.keepTraced(code.decoded);
    return *code.decoded;
}

} // namespace avm1
