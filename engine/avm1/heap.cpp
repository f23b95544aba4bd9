#include "engine/avm1/heap.h"

#include "base/text.h"

#include <typeinfo>

namespace avm1 {

void StringCell::trace(Tracer& tracer) {
    tracer.mark(m_folded);
    tracer.mark(m_buffer);
}

std::size_t StringCell::countCharacters() const {
    std::size_t n = 0;
    for (unsigned char c : view())
        n += (c & 0xC0) != 0x80;
    return n;
}

bool StringCell::countsAsPlainName() const {
    return view().find_first_of(":./") == std::string_view::npos;
}

Heap::~Heap() {
    for (GcCell* cell : m_cells)
        destroy(cell);
}

void Heap::destroy(GcCell* cell) noexcept {
    const std::size_t bytes = cell->m_blockBytes;
    cell->~GcCell();
    m_cellMemory.give(cell, bytes);
}

StringCell* Heap::concat(StringCell* a, StringCell* b, std::size_t maxBytes) {
    if (b->size() == 0) return a;
    if (a->size() == 0) return b;
    const std::size_t length = a->size() + b->size();
    // In place when `a` ends where its buffer's written part ends: no other string shares the
    // bytes after it.
    StringBuffer* buffer = a->m_buffer;
    const bool atEnd = buffer && buffer->used() == a->m_length;
    if (atEnd && buffer->room() >= b->size()) {
        buffer->append(b->view());
        StringCell* cell = make<StringCell>(buffer, length);
        cell->m_appended = true;
        return cell;
    }
    // A text of its own at its exact size for a short result, for the first append to a string
    // (most concatenations are not followed by another on their result), and for a prefix that
    // another string already extends (`prefix + i` in a loop must not make a doubled buffer
    // per use).
    constexpr std::size_t kShortText = 64;
    if (length < kShortText || !a->m_appended || (buffer && !atEnd)) {
        std::string text;
        text.reserve(length);
        text.append(a->view()).append(b->view());
        StringCell* cell = string(std::move(text));
        cell->m_appended = true;
        return cell;
    }
    // Appended to again: a buffer with as much room again, so the appends that follow copy
    // each byte a constant number of times on average.
    const std::size_t capacity = std::max(length, std::min(2 * length, maxBytes));
    auto* grown = make<StringBuffer>(capacity);
    grown->append(a->view());
    grown->append(b->view());
    StringCell* cell = make<StringCell>(grown, length);
    cell->m_appended = true;
    return cell;
}

StringCell* Heap::intern(std::string_view text) {
    if (auto it = m_interned.find(text); it != m_interned.end()) return it->second;
    StringCell* cell = string(std::string(text));
    cell->m_interned = true;
    m_interned.emplace(cell->view(), cell);
    return cell;
}

StringCell* Heap::folded(StringCell* interned) {
    if (interned->m_folded) return interned->m_folded;
    const std::string lower = base::lowerAscii(interned->view());
    StringCell* result = lower == interned->view() ? interned : intern(lower);
    interned->m_folded = result;
    return result;
}

void Heap::underPressure() {
    m_pressureMark = m_bytesSinceCollection + m_pressureStep;
    if (m_onPressure) m_onPressure(m_pressureContext);
}

void Heap::sweep() {
    std::size_t kept = 0;
    std::size_t live = 0;
    for (GcCell* cell : m_cells) {
        if (cell->m_marked) {
            cell->m_marked = false;
            m_cells[kept++] = cell;
            live += cell->footprint() + sizeof(GcCell*);
            continue;
        }
        // StringCell is final: comparing the type is exact and cheaper than a cast.
        if (typeid(*cell) == typeid(StringCell)) {
            if (auto* s = static_cast<StringCell*>(cell); s->m_interned)
                m_interned.erase(s->view());
        }
        destroy(cell);
    }
    m_cells.resize(kept);
    m_allocatedSinceCollection = 0;
    m_liveBytes = live;
    m_bytesSinceCollection = 0;
    m_pressureMark = m_pressureStep;
}

} // namespace avm1
