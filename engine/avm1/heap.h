#pragma once
// The garbage-collected heap of the script machine. Script objects reference each other in cycles
// (a function's prototype points back at the function), so memory is reclaimed by tracing from
// the roots rather than by counting references.

#include "engine/avm1/cell_memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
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
    // Bytes this cell holds, its own storage included: the heap's account of live memory is the
    // sum over the cells that survive a collection.
    virtual std::size_t footprint() const { return sizeof(GcCell); }

private:
    friend class Heap;
    friend class Tracer;
    bool m_marked = false;
    std::uint32_t m_blockBytes = 0; // the size of the block the heap made it in
};

// Append-only storage that strings built by appending share. Appending to the string that ends
// where the written part ends writes in place, and the longer string shares the storage; bytes
// once written never change or move, so every sharer's text stays as it was.
class StringBuffer final : public GcCell {
public:
    explicit StringBuffer(std::size_t capacity)
        : m_bytes(new char[capacity])
        , m_capacity(capacity) {}
    const char* data() const { return m_bytes.get(); }
    std::size_t used() const { return m_used; }
    std::size_t room() const { return m_capacity - m_used; }
    // Needs room() >= text.size(); `text` may lie in the written part of this same storage.
    void append(std::string_view text) {
        std::memcpy(m_bytes.get() + m_used, text.data(), text.size());
        m_used += text.size();
    }
    std::size_t footprint() const override { return sizeof(StringBuffer) + m_capacity; }

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_capacity;
    std::size_t m_used = 0;
};

// An immutable string: its own text, or the first bytes of a StringBuffer that it shares with
// the strings appended to it. Strings that appear as names are interned: one cell per distinct
// text, with its own text, so property lookup compares pointers.
class StringCell final : public GcCell {
public:
    explicit StringCell(std::string text)
        : m_text(std::move(text)) {}
    StringCell(StringBuffer* buffer, std::size_t length)
        : m_buffer(buffer)
        , m_length(length) {}
    std::string_view view() const {
        return m_buffer ? std::string_view(m_buffer->data(), m_length) : std::string_view(m_text);
    }
    std::size_t size() const { return m_buffer ? m_length : m_text.size(); }
    // Characters in the text (bytes that do not continue a UTF-8 sequence), counted once: the
    // string methods index by character and ask again and again.
    std::size_t characters() const {
        if (m_characters == kNotCounted) m_characters = countCharacters();
        return m_characters;
    }
    // Every character is one byte: characters are indexed as bytes.
    bool ascii() const { return characters() == size(); }
    // A copy of the text; view() reads it in place.
    std::string text() const { return std::string(view()); }
    bool interned() const { return m_interned; }
    // No ':', '.' or '/' in the text: a variable name, not a path. Told once per string, as
    // names are looked up again and again.
    bool plainName() const {
        if (m_plain == Plain::Unknown) m_plain = countsAsPlainName() ? Plain::Yes : Plain::No;
        return m_plain == Plain::Yes;
    }
    void trace(Tracer& tracer) override;
    // A shared buffer counts as a cell of its own.
    std::size_t footprint() const override { return sizeof(StringCell) + m_text.capacity(); }

private:
    friend class Heap;
    static constexpr std::size_t kNotCounted = ~std::size_t(0);
    std::size_t countCharacters() const;
    bool countsAsPlainName() const;
    enum class Plain : std::uint8_t { Unknown, Yes, No };

    std::string m_text;
    StringBuffer* m_buffer = nullptr;
    std::size_t m_length = 0; // of the text in m_buffer
    mutable std::size_t m_characters = kNotCounted;
    bool m_interned = false;
    mutable Plain m_plain = Plain::Unknown;
    bool m_appended = false;        // made by appending: the next append starts a buffer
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

// Memory is accounted in bytes: what survived the last collection (measured then, cell by cell)
// plus what was taken since (charged where it is taken: cells, string texts, array elements and
// property slots). Crossing the pressure mark calls the owner back, which collects or stops the
// script at its next safe point; the heap itself never refuses an allocation.
class Heap {
public:
    Heap() = default;
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;
    ~Heap();

    template <class T, class... Args> T* make(Args&&... args) {
        static_assert(sizeof(T) <= UINT32_MAX);
        void* block = m_cellMemory.take(sizeof(T));
        T* cell = nullptr;
        try {
            cell = ::new (block) T(std::forward<Args>(args)...); // owned by m_cells until swept
        } catch (...) {
            m_cellMemory.give(block, sizeof(T));
            throw;
        }
        cell->m_blockBytes = std::uint32_t(sizeof(T));
        m_cells.push_back(cell);
        ++m_allocatedSinceCollection;
        charge(cell->footprint() + sizeof(GcCell*));
        return cell;
    }

    // Accounts `bytes` taken outside cell construction (a growing array or property table).
    void charge(std::size_t bytes) {
        m_bytesSinceCollection += bytes;
        if (m_bytesSinceCollection >= m_pressureMark) underPressure();
    }
    using PressureCallback = void (*)(void* context);
    void setPressureCallback(PressureCallback callback, void* context) {
        m_onPressure = callback;
        m_pressureContext = context;
    }
    // Bytes between collections after which the owner is called back; the next mark follows
    // at the same distance, so a runaway allocation keeps calling.
    void setPressureStep(std::size_t bytes) {
        m_pressureStep = bytes;
        m_pressureMark = m_bytesSinceCollection + bytes;
    }

    // Collections are paced by what was taken since the last one: as much again as survived it,
    // and at least the minimum step. So the heap stays within twice its live size plus the step,
    // whatever rate the scripts make garbage at, and the marking a collection costs is paid for
    // by as many bytes taken.
    bool collectionDue() const {
        return m_bytesSinceCollection > std::max(m_minimumCollectionStep, m_liveBytes);
    }

    StringCell* string(std::string text) { return make<StringCell>(std::move(text)); }
    // `a` followed by `b`, in amortised time proportional to `b`: a string appended to again and
    // again writes into a buffer that grows by doubling, up to `maxBytes` (the caller's limit on
    // one string, which admitted the result).
    StringCell* concat(StringCell* a, StringCell* b, std::size_t maxBytes);
    // The one interned cell for `text`.
    StringCell* intern(std::string_view text);
    StringCell* intern(StringCell* cell) { return cell->m_interned ? cell : intern(cell->view()); }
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
    std::size_t bytesSinceCollection() const { return m_bytesSinceCollection; }
    // Live bytes at the last collection plus everything charged since.
    std::size_t bytes() const { return m_liveBytes + m_bytesSinceCollection; }
    std::size_t liveBytesAtCollection() const { return m_liveBytes; }
    // Distinct interned texts (names) the heap holds.
    std::size_t internedCount() const { return m_interned.size(); }

private:
    void sweep();
    void destroy(GcCell* cell) noexcept;
    void underPressure();

    CellMemory m_cellMemory;
    std::vector<GcCell*> m_cells;
    std::unordered_map<std::string_view, StringCell*> m_interned;
    std::size_t m_allocatedSinceCollection = 0;
    std::size_t m_liveBytes = 0;
    std::size_t m_bytesSinceCollection = 0;
    // Small next to what a program may grow by unnoticed: a movie's frame scripts make garbage
    // at every frame (activations, scopes, argument arrays) that would otherwise pile up for
    // minutes; large enough that a script making garbage at full speed spends little of its time
    // marking the built-ins.
    std::size_t m_minimumCollectionStep = std::size_t(512) << 10;
    std::size_t m_pressureStep = std::size_t(16) << 20;
    std::size_t m_pressureMark = std::size_t(16) << 20;
    PressureCallback m_onPressure = nullptr;
    void* m_pressureContext = nullptr;
};

} // namespace avm1
