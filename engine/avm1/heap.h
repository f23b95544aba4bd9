#pragma once
// The garbage-collected heap of the script machine. Script objects reference each other in cycles
// (a function's prototype points back at the function), so memory is reclaimed by tracing from
// the roots rather than by counting references.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace avm1 {

class Tracer;

// Anything the collector manages. Cells are owned by the Heap and never deleted by hand.
class GcCell {
public:
    GcCell() = default;
    GcCell(const GcCell&) = delete;
    GcCell& operator=(const GcCell&) = delete;
    virtual ~GcCell() = default;

    // Reports every cell this one references.
    virtual void trace(Tracer&) {}

private:
    friend class Heap;
    friend class Tracer;
    bool m_marked = false;
};

// An immutable string. Strings that appear as names are interned: one cell per distinct text,
// so property lookup compares pointers.
class StringCell final : public GcCell {
public:
    explicit StringCell(std::string text)
        : m_text(std::move(text)) {}
    const std::string& text() const { return m_text; }
    std::string_view view() const { return m_text; }
    bool interned() const { return m_interned; }
    void trace(Tracer& tracer) override;

private:
    friend class Heap;
    std::string m_text;
    bool m_interned = false;
    StringCell* m_folded = nullptr; // interned lower-case form, for case-insensitive movies
};

class Tracer {
public:
    void mark(GcCell* cell) {
        if (cell && !cell->m_marked) {
            cell->m_marked = true;
            m_grey.push_back(cell);
        }
    }
    // Traces until nothing new is reachable; iterative, so deep object graphs cannot overflow
    // the native stack.
    void drain() {
        while (!m_grey.empty()) {
            GcCell* cell = m_grey.back();
            m_grey.pop_back();
            cell->trace(*this);
        }
    }

private:
    std::vector<GcCell*> m_grey;
};

class Heap {
public:
    Heap() = default;
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;
    ~Heap();

    template <class T, class... Args> T* make(Args&&... args) {
        auto* cell = new T(std::forward<Args>(args)...); // owned by m_cells until swept
        m_cells.push_back(cell);
        ++m_allocatedSinceCollection;
        return cell;
    }

    StringCell* string(std::string text) { return make<StringCell>(std::move(text)); }
    // The one interned cell for `text`.
    StringCell* intern(std::string_view text);
    StringCell* intern(StringCell* cell);
    // The interned lower-case form of an interned cell.
    StringCell* folded(StringCell* interned);

    // Marks from the roots the callback reports, then frees everything unmarked. Interned strings
    // are weak: an unreachable name leaves the intern table.
    template <class RootFn> void collect(RootFn&& reportRoots) {
        Tracer tracer;
        reportRoots(tracer);
        tracer.drain();
        sweep();
    }

    std::size_t cellCount() const { return m_cells.size(); }
    std::size_t allocatedSinceCollection() const { return m_allocatedSinceCollection; }

private:
    void sweep();

    std::vector<GcCell*> m_cells;
    std::unordered_map<std::string_view, StringCell*> m_interned;
    std::size_t m_allocatedSinceCollection = 0;
};

} // namespace avm1
