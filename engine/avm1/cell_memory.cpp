/*
 * Freed blocks wait in singly linked lists, one per rounded size, each link stored inside the idle
 * block itself; take pops the head that give pushed last.
 */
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
            // The link lies in the block, so it is read before the delete.
            list = block->next;
            ::operator delete(block);
        }
}

void* CellMemory::take(std::size_t bytes) {
    if (!kKeepBlocks || bytes > kLargest) return ::operator new(bytes);
    FreeBlock*& list = m_free[steps(bytes)];
    if (FreeBlock* block = list) {
        list = block->next;
        return block;
    }
    // Rounded up because the block may later serve any size in its list: with 16-byte steps, 20
    // bytes takes 32.
    return ::operator new(steps(bytes) * kStep);
}

void CellMemory::give(void* block, std::size_t bytes) noexcept {
    if (!kKeepBlocks || bytes > kLargest) {
        ::operator delete(block);
        return;
    }
    FreeBlock*& list = m_free[steps(bytes)];
    list = ::new (block) FreeBlock{list};
}

} // namespace avm1
