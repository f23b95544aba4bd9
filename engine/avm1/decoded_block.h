#pragma once
// An action block decoded once: each action's layout checked, its length and operands read, the
// values of its Push records made. The interpreter asks for the action at a byte position and
// gets it decoded on the first visit only, so a jump into the middle of an action decodes from
// there exactly as the bytes say. Private to the machine.

#include "engine/avm1/object.h"
#include "engine/avm1/variables.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace avm1 {

class Machine;

// Reads an action's payload; every read is bounded by the payload's end and yields zero past it,
// noting that the payload was too short.
class Payload {
public:
    Payload(const std::uint8_t* data, std::uint32_t begin, std::uint32_t end)
        : m_data(data)
        , m_pos(begin)
        , m_end(end) {}
    bool atEnd() const { return m_pos >= m_end; }
    bool overran() const { return m_overran; }
    std::uint32_t position() const { return m_pos; }
    std::uint8_t u8() {
        if (m_pos < m_end) return m_data[m_pos++];
        m_overran = true;
        return 0;
    }
    std::uint16_t u16() {
        std::uint16_t lo = u8();
        return std::uint16_t(lo | (u8() << 8));
    }
    std::uint32_t u32() {
        std::uint32_t v = u16();
        return v | (std::uint32_t(u16()) << 16);
    }
    std::string_view string() {
        std::uint32_t start = m_pos;
        while (m_pos < m_end && m_data[m_pos] != 0)
            ++m_pos;
        std::string_view text(reinterpret_cast<const char*>(m_data) + start, m_pos - start);
        if (m_pos < m_end)
            ++m_pos;
        else
            m_overran = true; // no terminator inside the payload
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::uint32_t m_pos;
    std::uint32_t m_end;
    bool m_overran = false;
};

// One value of a Push record. Registers and pool constants are read when the Push runs, since
// they change between runs; everything else is made once.
struct PushItem {
    enum class Kind : std::uint8_t { Value, Register, Constant };
    Kind kind = Kind::Value;
    std::uint16_t index = 0; // register number or constant index
    Value value;
};

// Push records of one or two values, the most common by far, run by a case made for the kinds
// of their values: the form numbers the kind pairs. 0: any other record.
constexpr int pushKinds = 3;
constexpr int pushFormOf(int kind) {
    return 1 + kind;
}
constexpr int pushFormOf(int first, int second) {
    return 1 + pushKinds + first * pushKinds + second;
}

// What a DefineFunction action makes the same every time it runs, read from its bytes once:
// the function's script without its code, scope, pool and timeline.
struct FunctionTemplate {
    bool made = false;
    FunctionObject::Script script;
    std::uint32_t bodyEnd = 0;
};

struct Instruction {
    // End for an action that cannot be decoded (too short for its layout, or past the block):
    // the list ends at it, before it runs.
    std::uint8_t op = 0;
    std::uint8_t reg = 0;      // StoreRegister
    std::uint8_t pushForm = 0; // Push: see pushFormOf
    // StoreRegister: a Pop follows, as after every assignment to a register; a loop may run
    // the two as one when the Pop is inside its range, linking past it through `targetSlot`.
    bool popAfter = false;
    std::uint32_t next = 0;    // the action laid out after this one
    union {
        std::uint32_t target = 0; // Jump and If: where the branch goes
        std::uint32_t pushBegin;  // Push: its values in the block's item list...
    };
    std::uint32_t pushEnd = 0; // ...up to here
    // The instructions at `next` and `target` (for StoreRegister with popAfter: after the Pop)
    // as the block numbers them (1 + index), once a loop has gone there; 0 before. Each
    // action's place is fixed once decoded, so a loop follows these instead of looking the
    // byte position up.
    std::uint32_t nextSlot = 0, targetSlot = 0;
    union {
        NameCache* nameCache = nullptr; // GetVariable, CallFunction, NewObject
        FunctionTemplate* function;     // DefineFunction, DefineFunction2
        std::uint32_t* memberSlot;      // GetMember, SetMember: see Object::ownAt
    };
};

// Instructions are read one after another by the loop: a small record keeps more in the cache.
static_assert(sizeof(Instruction) <= 32);

// The first byte after an action's code and length: its operands.
inline std::uint32_t payloadOf(const Instruction& instruction, std::uint32_t pc) {
    return pc + (instruction.op >= 0x80 ? 3 : 1);
}

class DecodedBlock {
public:
    DecodedBlock(const Code& code, const std::shared_ptr<const void>& owner);

    // The action at `pc` (inside the block), decoded on first use. The reference lasts until the
    // next call.
    const Instruction& at(Machine& vm, std::uint32_t pc) {
        std::uint32_t slot = m_indexAt[pc];
        if (slot == 0) slot = decode(vm, pc);
        return m_instructions[slot - 1];
    }
    // The actions decoded so far, for a loop that stops at one not yet decoded and links the
    // instructions it passes: valid until the next decode.
    struct Decoded {
        const std::uint32_t* indexAt; // as m_indexAt
        Instruction* instructions;
        const PushItem* pushItems;
    };
    Decoded decoded() {
        return {m_indexAt.data(), m_instructions.data(), m_pushItems.data()};
    }
    // The action code at `pc` once decoded; -1 before.
    int decodedOp(std::uint32_t pc) const {
        const std::uint32_t slot = m_indexAt[pc];
        return slot == 0 ? -1 : m_instructions[slot - 1].op;
    }
    std::span<const PushItem> pushItems(const Instruction& instruction) const {
        return {m_pushItems.data() + instruction.pushBegin,
                instruction.pushEnd - instruction.pushBegin};
    }
    // Whether the block was decoded for the machine `owner` identifies: the values it made
    // belong to that machine's heap.
    bool ownedBy(const std::shared_ptr<const void>& owner) const {
        return !m_owner.expired() && m_ownerAddress == owner.get();
    }
    // The strings the block's values hold.
    void trace(Tracer& tracer) const;

private:
    std::uint32_t decode(Machine& vm, std::uint32_t pc);
    bool decodePush(Machine& vm, Payload payload, Instruction& instruction);

    const std::uint8_t* m_bytes;
    std::uint32_t m_size;
    std::weak_ptr<const void> m_owner;
    const void* m_ownerAddress;
    std::vector<std::uint32_t> m_indexAt; // per byte: 1 + instruction index, 0 not yet decoded
    std::vector<Instruction> m_instructions;
    std::vector<PushItem> m_pushItems;
    // These never move: instructions point at them.
    std::deque<NameCache> m_nameCaches;
    std::deque<FunctionTemplate> m_functions;
    std::deque<std::uint32_t> m_memberSlots;
};

// The decoded form of `code` for `vm`, made on first use and kept with the code.
DecodedBlock& decodeAnew(Machine& vm, const Code& code);
inline DecodedBlock& decodedBlock(Machine& vm, const Code& code) {
    if (code.decoded && code.decoded->ownedBy(vm.identity())) [[likely]]
        return *code.decoded;
    return decodeAnew(vm, code);
}

} // namespace avm1
