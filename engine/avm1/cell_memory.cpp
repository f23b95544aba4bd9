#include "engine/avm1/cell_memory.h"

#include "base/sanitizer.h"

#include <new>

namespace avm1 {

namespace {

constexpr bool kKeepBlocks = !base::kAddressSanitizer;

} // namespace

CellMemory::~CellMemory() {
    for (FreeBlock*& list : m_free)
        while (FreeBlock* block = list) {
            list = block->next;
            ::operator delete(block);
        }
}

void* CellMemory::take(std::size_t bytes) {
    if (!kKeepBlocks || bytes > kLargest) return ::operator new(bytes);
    const std::size_t size = (bytes + kStep - 1) / kStep;
    if (FreeBlock* block = m_free[size]) {
        m_free[size] = block->next;
        return block;
    }
    return ::operator new(size* kStep);
}

void CellMemory::give(void* block, std::size_t bytes) noexcept {
    if (!kKeepBlocks || bytes > kLargest) {
        ::operator delete(block);
        return;
    }
    auto* freed = ::new (block) FreeBlock{m_free[(bytes + kStep - 1) / kStep]};
    m_free[(bytes + kStep - 1) / kStep] = freed;
}

} // namespace avm1
