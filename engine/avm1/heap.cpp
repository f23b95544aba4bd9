#include "engine/avm1/heap.h"

#include "base/text.h"

#include <typeinfo>

namespace avm1 {

void StringCell::trace(Tracer& tracer) {
    tracer.mark(m_folded);
}

Heap::~Heap() {
    for (GcCell* cell : m_cells)
        delete cell;
}

StringCell* Heap::intern(std::string_view text) {
    if (auto it = m_interned.find(text); it != m_interned.end()) return it->second;
    StringCell* cell = string(std::string(text));
    cell->m_interned = true;
    m_interned.emplace(cell->view(), cell);
    return cell;
}

StringCell* Heap::intern(StringCell* cell) {
    if (cell->m_interned) return cell;
    return intern(cell->view());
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
        delete cell;
    }
    m_cells.resize(kept);
    m_allocatedSinceCollection = 0;
    m_liveBytes = live;
    m_bytesSinceCollection = 0;
    m_pressureMark = m_pressureStep;
}

} // namespace avm1
