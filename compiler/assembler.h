#pragma once
// Collects the actions of one block with symbolic labels, then lays it out once: a constant pool
// for the block's strings, branch offsets and body sizes patched from the final offsets, and the
// End action. Consecutive pushes share one Push record.

#include "base/result.h"
#include "swf/instruction.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ascompiler {

struct Label {
    int id = -1;
};

class Assembler {
public:
    Label newLabel();
    void bind(Label label);

    void op(swf::ActionCode code);
    void instruction(swf::ActionCode code, swf::Operands operands);

    void push(swf::PushValue value);
    void pushString(std::string text) { push(swf::PushValue::ofString(std::move(text))); }
    void pushNumber(double value);
    void pushRegister(std::uint8_t reg) { push(swf::PushValue::ofRegister(reg)); }
    void pushBoolean(bool value) { push(swf::PushValue::ofBoolean(value)); }
    void pushNull() { push(swf::PushValue::null()); }
    void pushUndefined() { push(swf::PushValue::undefined()); }
    void storeRegister(std::uint8_t reg);

    // Jump or If to a label.
    void branch(swf::ActionCode code, Label target);
    // Records whose body runs up to a label: the sizes are filled in at layout.
    // Returns a handle to finish the operands once the body is known (its register count).
    std::size_t defineFunction2(swf::DefineFunction2Operands operands, Label bodyEnd);
    swf::DefineFunction2Operands& functionOperands(std::size_t handle);
    void with(Label bodyEnd);
    void tryBlock(swf::TryOperands operands, Label catchStart, Label finallyStart, Label end);

    // Whether the last action emitted leaves control (Jump, Return, Throw): nothing falls through.
    bool lastLeavesControl() const;

    // The block's bytes, End included. `useConstantPool` puts its strings into one pool.
    [[nodiscard]] engine::Result<std::vector<std::uint8_t>> finish(bool useConstantPool);

private:
    enum class Fixup { None, Branch, BodySize, TrySizes };
    struct Item {
        swf::Instruction instruction;
        Fixup fixup = Fixup::None;
        int labels[3] = {-1, -1, -1};
    };

    void append(Item item);
    void buildConstantPool(std::vector<std::string>& pool);

    std::vector<Item> m_items;
    std::vector<int> m_labelItems; // item index each label stands before; -1 while unbound
    std::size_t m_pushBarrier = 0; // a Push before this item index must not be extended
};

} // namespace ascompiler
