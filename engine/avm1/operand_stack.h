#pragma once
// The operand stack of every running frame: one block of values that never moves, so a frame
// keeps a pointer to its base while deeper calls push and pop above it, and a push is a compare
// and a store. Its size is fixed; a script that fills it is stopped (the interpreter checks).
// Private to the machine.

#include "engine/avm1/value.h"

#include <cstddef>

namespace avm1 {

class OperandStack {
public:
    // A million values: far beyond what any compiled code keeps, and reserved address space
    // only until it is used.
    static constexpr std::size_t capacity = std::size_t(1) << 20;

    OperandStack();
    ~OperandStack();
    OperandStack(const OperandStack&) = delete;
    OperandStack& operator=(const OperandStack&) = delete;

    Value* begin() const { return m_begin; }
    Value* end() const { return m_end; }
    // The first free slot; the interpreter moves it.
    Value*& top() { return m_top; }
    std::size_t size() const { return std::size_t(m_top - m_begin); }
    // Drops everything above the first `size` values.
    void truncate(std::size_t size) {
        if (size < this->size()) m_top = m_begin + size;
    }

private:
    Value* m_begin;
    Value* m_end;
    Value* m_top;
};

} // namespace avm1
