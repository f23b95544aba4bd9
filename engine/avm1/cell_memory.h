#pragma once
// Memory for the collector's cells. A collection frees cells by the thousand, and the scripts
// then make new ones of the same few sizes (objects, functions, scopes, strings): the memory of
// a freed cell is kept in a list for its size and given to the next cell of that size, which
// spares the system allocator those bursts of frees and the searches that follow them. What is
// kept goes back to the system with the heap.
//
// Under AddressSanitizer every cell comes from the system allocator and goes back to it, so that
// a cell used after the collector freed it is still caught.

#include <array>
#include <cstddef>

namespace avm1 {

class CellMemory {
public:
    CellMemory() = default;
    CellMemory(const CellMemory&) = delete;
    CellMemory& operator=(const CellMemory&) = delete;
    ~CellMemory();

    // A block of at least `bytes`, aligned for any cell.
    void* take(std::size_t bytes);
    // A block take(bytes) gave, for the next cell of its size.
    void give(void* block, std::size_t bytes) noexcept;

private:
    // Sizes are kept in steps of the alignment the system allocator gives; larger blocks than
    // the largest list go straight back to it.
    static constexpr std::size_t kStep = alignof(std::max_align_t);
    static constexpr std::size_t kLargest = 512;
    struct FreeBlock {
        FreeBlock* next;
    };
    // The list for blocks of `bytes`: their size in steps.
    static constexpr std::size_t steps(std::size_t bytes) { return (bytes + kStep - 1) / kStep; }
    std::array<FreeBlock*, kLargest / kStep + 1> m_free{};
};

} // namespace avm1
