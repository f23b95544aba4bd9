#include "engine/avm1/operand_stack.h"

#include <new>
#include <sys/mman.h>
#include <type_traits>

namespace avm1 {

// Values are made in place as they are pushed and never destroyed, so the kernel hands out
// pages only as the stack reaches them.
static_assert(std::is_trivially_destructible_v<Value>);

namespace {
constexpr std::size_t reservedBytes = OperandStack::capacity * sizeof(Value);
}

OperandStack::OperandStack() {
    void* block = mmap(nullptr, reservedBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    m_begin = static_cast<Value*>(block);
    m_end = m_begin + capacity;
    m_top = m_begin;
}

OperandStack::~OperandStack() {
    munmap(m_begin, reservedBytes);
}

} // namespace avm1
