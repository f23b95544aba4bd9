/*
 * Collects action instructions as items and turns them into the bytes of one action block. Until
 * finish runs, jumps and body sizes are only label ids, and a label stands for an item index
 * rather than a byte offset, so code can be appended and operands changed freely. finish pools the
 * strings first, because that changes record sizes, then lays out the items, fills in distances
 * and sizes, and encodes. m_pushBarrier marks the point before which items must not be merged with
 * or relied on.
 */
#include "compiler/assembler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace ascompiler {

namespace {

// One Push record stays well below the 65535-byte payload limit.
constexpr std::size_t maxValuesPerPush = 64;
// STRING bytes the pool may hold: its record length is a UI16 that also counts the entry count.
constexpr std::size_t maxPoolBytes = 65535 - 2;

} // namespace

// The id is the label's index in m_labelItems. It can be used as a target at once; -1 stands there
// until bind gives it a place.
Label Assembler::newLabel() {
    m_labelItems.push_back(-1);
    return Label{static_cast<int>(m_labelItems.size() - 1)};
}

// The label marks the item appended next, or the end of the code if none follows. The barrier
// keeps a later push out of the Push record before the label, since a jump to the label would skip
// that record and lose the value.
void Assembler::bind(Label label) {
    m_labelItems[static_cast<std::size_t>(label.id)] = static_cast<int>(m_items.size());
    m_pushBarrier = m_items.size();
}

void Assembler::append(Item item) {
    m_items.push_back(std::move(item));
}

void Assembler::op(swf::ActionCode code) {
    instruction(code, swf::NoOperands{});
}

void Assembler::instruction(swf::ActionCode code, swf::Operands operands) {
    Item item;
    item.instruction.code = static_cast<std::uint8_t>(code);
    item.instruction.operands = std::move(operands);
    append(std::move(item));
}

// Adds the value to the preceding Push record when no barrier lies between, so pushing a and then
// b gives one record with both in that order. A record already holding 64 values is left alone and
// a new one started.
void Assembler::push(swf::PushValue value) {
    if (m_items.size() > m_pushBarrier && !m_items.empty()) {
        Item& last = m_items.back();
        if (last.instruction.action() == swf::ActionCode::Push) {
            auto& values = std::get<swf::PushOperands>(last.instruction.operands).values;
            if (values.size() < maxValuesPerPush) {
                values.push_back(std::move(value));
                return;
            }
        }
    }
    swf::PushOperands operands;
    operands.values.push_back(std::move(value));
    instruction(swf::ActionCode::Push, std::move(operands));
}

// Whole numbers in the int32 range become integers: 3.0 is pushed as integer 3, 2147483648 as a
// double. Negative zero stays a double because an integer would lose its sign; NaN and the
// infinities fail the tests and stay doubles too.
void Assembler::pushNumber(double value) {
    bool negativeZero = value == 0 && std::signbit(value);
    if (value == std::trunc(value) && !negativeZero &&
        value >= std::numeric_limits<int32_t>::min() &&
        value <= std::numeric_limits<int32_t>::max()) {
        push(swf::PushValue::ofInteger(static_cast<std::int32_t>(value)));
    } else {
        push(swf::PushValue::ofDouble(value));
    }
}

void Assembler::storeRegister(std::uint8_t reg) {
    instruction(swf::ActionCode::StoreRegister, swf::ByteOperand{reg});
}

void Assembler::branch(swf::ActionCode code, Label target) {
    Item item;
    item.instruction.code = static_cast<std::uint8_t>(code);
    // The zero offset is a placeholder of the final size, so the record can be measured before the
    // distance is known.
    item.instruction.operands = swf::BranchOperand{};
    item.fixup = Fixup::Branch;
    item.labels[0] = target.id;
    append(std::move(item));
}

// The handle is the index defineFunction2 returned. Use the reference before appending anything
// else, as growth of m_items may move the operands.
swf::DefineFunction2Operands& Assembler::functionOperands(std::size_t handle) {
    return std::get<swf::DefineFunction2Operands>(m_items[handle].instruction.operands);
}

// The body is whatever is appended from here until bodyEnd is bound. finish overwrites codeSize,
// so the caller need not set it.
std::size_t Assembler::defineFunction2(swf::DefineFunction2Operands operands, Label bodyEnd) {
    Item item;
    item.instruction.code = static_cast<std::uint8_t>(swf::ActionCode::DefineFunction2);
    item.instruction.operands = std::move(operands);
    item.fixup = Fixup::BodySize;
    item.labels[0] = bodyEnd.id;
    append(std::move(item));
    m_pushBarrier = m_items.size();
    return m_items.size() - 1;
}

void Assembler::with(Label bodyEnd) {
    Item item;
    item.instruction.code = static_cast<std::uint8_t>(swf::ActionCode::With);
    item.instruction.operands = swf::WithOperands{};
    item.fixup = Fixup::BodySize;
    item.labels[0] = bodyEnd.id;
    append(std::move(item));
    m_pushBarrier = m_items.size();
}

// The three bodies must follow one another without gaps: try up to catchStart, catch up to
// finallyStart, finally up to end. Binding two neighbouring labels at the same place gives the
// body between them size 0.
void Assembler::tryBlock(swf::TryOperands operands, Label catchStart, Label finallyStart,
                         Label end) {
    Item item;
    item.instruction.code = static_cast<std::uint8_t>(swf::ActionCode::Try);
    item.instruction.operands = std::move(operands);
    item.fixup = Fixup::TrySizes;
    item.labels[0] = catchStart.id;
    item.labels[1] = finallyStart.id;
    item.labels[2] = end.id;
    append(std::move(item));
    m_pushBarrier = m_items.size();
}

bool Assembler::lastLeavesControl() const {
    // Right after a bind the answer is false even if the last item is a Jump, because control can
    // still arrive here through the label.
    if (m_items.empty() || m_pushBarrier == m_items.size()) return false;
    swf::ActionCode last = m_items.back().instruction.action();
    return last == swf::ActionCode::Jump || last == swf::ActionCode::Return ||
           last == swf::ActionCode::Throw;
}

void Assembler::buildConstantPool(std::vector<std::string>& pool) {
    // The most used strings get the one-byte indexes.
    std::unordered_map<std::string, std::size_t> uses;
    std::vector<std::string> order;
    for (const Item& item : m_items) {
        if (const auto* push = item.instruction.as<swf::PushOperands>()) {
            for (const swf::PushValue& value : push->values) {
                if (value.type != swf::PushType::String) continue;
                if (uses[value.string]++ == 0) order.push_back(value.string);
            }
        }
    }
    // The stable sort keeps equally used strings in order of first appearance, so the same code
    // always gives the same pool.
    std::stable_sort(order.begin(), order.end(),
                     [&](const std::string& a, const std::string& b) { return uses[a] > uses[b]; });
    std::unordered_map<std::string, std::uint16_t> index;
    std::size_t bytes = 0;
    for (const std::string& text : order) {
        // Each string costs its length plus a terminating zero. The first one that does not fit
        // ends the pool; it and all after it stay as inline strings.
        if (pool.size() >= 65535 || bytes + text.size() + 1 > maxPoolBytes) break;
        bytes += text.size() + 1;
        index.emplace(text, static_cast<std::uint16_t>(pool.size()));
        pool.push_back(text);
    }
    for (Item& item : m_items) {
        auto* push = std::get_if<swf::PushOperands>(&item.instruction.operands);
        if (!push) continue;
        for (swf::PushValue& value : push->values) {
            if (value.type != swf::PushType::String) continue;
            auto found = index.find(value.string);
            if (found != index.end()) value = swf::PushValue::ofConstant(found->second);
        }
    }
}

// Pooling rewrites the stored items, so this belongs after the last append. Any encoding or range
// error is returned instead of bytes.
engine::Result<std::vector<std::uint8_t>> Assembler::finish(bool useConstantPool) {
    std::vector<std::uint8_t> out;
    if (useConstantPool) {
        std::vector<std::string> pool;
        buildConstantPool(pool);
        if (!pool.empty()) {
            swf::Instruction record;
            record.code = static_cast<std::uint8_t>(swf::ActionCode::ConstantPool);
            record.operands = swf::ConstantPoolOperands{std::move(pool)};
            ENGINE_TRY(swf::encodeInstruction(record, out));
        }
    }
    // Item offsets count from the end of the pool record, so its length has to be left out when
    // they are compared with out.size().
    const std::size_t base = out.size();

    // Every record has the same size whatever its offsets, so one pass fixes the layout.
    std::vector<std::size_t> offsets(m_items.size() + 1, 0);
    std::size_t offset = 0;
    std::vector<std::uint8_t> scratch;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        offsets[i] = offset;
        scratch.clear();
        ENGINE_TRY(swf::encodeInstruction(m_items[i].instruction, scratch));
        offset += scratch.size();
    }
    // The extra entry is the end of the code, needed for labels bound after the last item. Records
    // of 1, 5 and 1 bytes give offsets 0, 1, 6 and 7.
    offsets[m_items.size()] = offset;

    auto labelOffset = [&](int label) -> std::size_t {
        int item = m_labelItems[static_cast<std::size_t>(label)];
        return offsets[static_cast<std::size_t>(item < 0 ? 0 : item)];
    };
    auto sizeBetween = [&](std::size_t from, std::size_t to) -> engine::Result<std::uint16_t> {
        // An end that comes before its start means labels bound out of order, and is refused
        // rather than wrapped into a huge size.
        if (to < from || to - from > 65535)
            return engine::makeError("expected a function, with or try body under 65536 bytes");
        return static_cast<std::uint16_t>(to - from);
    };

    for (std::size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        const std::size_t next = offsets[i + 1];
        switch (item.fixup) {
        case Fixup::None:
            break;
        case Fixup::Branch: {
            // Distances count from the end of the branch record. A 5-byte branch at offset 10 has
            // next = 15, so a target at 40 gives 25 and a target at 0 gives -15.
            auto distance =
                static_cast<long long>(labelOffset(item.labels[0])) - static_cast<long long>(next);
            if (distance < -32768 || distance > 32767)
                return engine::makeError("expected a jump shorter than 32768 bytes; split the "
                                         "code into functions");
            std::get<swf::BranchOperand>(item.instruction.operands).offset =
                static_cast<std::int16_t>(distance);
            break;
        }
        case Fixup::BodySize: {
            ENGINE_TRY_ASSIGN(std::uint16_t size, sizeBetween(next, labelOffset(item.labels[0])));
            if (auto* function =
                    std::get_if<swf::DefineFunction2Operands>(&item.instruction.operands))
                function->codeSize = size;
            else
                std::get<swf::WithOperands>(item.instruction.operands).size = size;
            break;
        }
        case Fixup::TrySizes: {
            auto& operands = std::get<swf::TryOperands>(item.instruction.operands);
            std::size_t catchStart = labelOffset(item.labels[0]);
            std::size_t finallyStart = labelOffset(item.labels[1]);
            std::size_t end = labelOffset(item.labels[2]);
            ENGINE_TRY_ASSIGN(operands.trySize, sizeBetween(next, catchStart));
            ENGINE_TRY_ASSIGN(operands.catchSize, sizeBetween(catchStart, finallyStart));
            ENGINE_TRY_ASSIGN(operands.finallySize, sizeBetween(finallyStart, end));
            break;
        }
        }
        ENGINE_TRY(swf::encodeInstruction(item.instruction, out));
        // Checks that filling in the operands did not change the record's size; if it had,
        // distances already written would point to wrong places.
        if (out.size() - base != next)
            return engine::makeError("internal layout mismatch while assembling actions");
    }
    // A label at the end of the code lands on this byte, so a jump there finishes the block.
    out.push_back(0); // End
    return out;
}

} // namespace ascompiler
