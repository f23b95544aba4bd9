/*
 * Implements script objects as an ordered property table, with arrays layered on top. Name lookups
 * scan the table while it is small and go through a hash index of positions once it is large, so
 * whatever shifts positions must rebuild that index. Array elements bypass the table: the
 * special-property hooks parse the key and route it to a dense run or a sparse map, which never
 * hold the same index. The trace methods report the heap cells an object refers to, and the
 * footprint methods report its size in the units the array code uses to charge the heap.
 */
#include "engine/avm1/object.h"

#include "engine/avm1/machine.h"

#include <algorithm>
#include <cmath>

namespace avm1 {

namespace {
constexpr std::size_t indexThreshold = 12;
}

// Expects positions 0 to `position` - 1 to be indexed already, since growing re-adds exactly
// those. The 17th entry finds 2 * 17 > 32 slots, so the size doubles from 32 until it reaches 4 *
// 17 = 68, giving 128. The nested calls cannot grow the table again.
void Object::PropertyIndex::add(const std::vector<Property>& properties, std::uint32_t position) {
    if (2 * (m_count + 1) > m_slots.size()) {
        // Grow and put every property back: removals rebuild the index, so the table is dense.
        std::size_t size = 32;
        while (size < 4 * (m_count + 1))
            size *= 2;
        m_slots.assign(size, 0);
        m_count = 0;
        for (std::uint32_t i = 0; i < position; ++i)
            add(properties, i);
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = slotOf(properties[position].key, mask);
    // Ends because at least half the slots are free.
    while (m_slots[i] != 0)
        i = (i + 1) & mask;
    m_slots[i] = position + 1;
    ++m_count;
}

// The result points into the property vector, so adding or removing a property can invalidate it.
Property* Object::findOwn(StringCell* key) {
    if (indexed()) return m_extras->index.find(key, m_properties);
    for (Property& p : m_properties)
        if (p.key == key) return &p;
    return nullptr;
}

void Object::define(StringCell* name, StringCell* key, Value value, std::uint8_t flags) {
    if (Property* p = findOwn(key)) {
        // Overwriting plain data leaves the property in place and moves no version; only an
        // accessor turning back into data does.
        if (p->isAccessor()) namesChanged();
        p->value = value;
        p->flags = flags;
        p->getter = p->setter = nullptr;
        return;
    }
    defineNew(name, key, value, flags);
}

// Does not check for `key`: a duplicate would sit behind the first entry, where lookups do not
// reach it.
void Object::defineNew(StringCell* name, StringCell* key, Value value, std::uint8_t flags) {
    namesChanged();
    // Most objects get a few properties one after another (a constructor's fields): room for
    // three at once saves two reallocations.
    if (m_properties.empty()) m_properties.reserve(3);
    m_properties.push_back(Property{name, key, value, flags, nullptr, nullptr});
    // The 13th property builds the index from the whole table; later ones are added singly.
    if (indexed())
        m_extras->index.add(m_properties, std::uint32_t(m_properties.size() - 1));
    else if (m_properties.size() > indexThreshold)
        rebuildIndex();
}

bool Object::removeOwn(StringCell* key) {
    for (std::size_t i = 0; i < m_properties.size(); ++i) {
        if (m_properties[i].key != key) continue;
        // Erasing keeps the enumeration order but moves each later property down one position,
        // which makes the indexed positions stale.
        m_properties.erase(m_properties.begin() + std::ptrdiff_t(i));
        namesChanged();
        if (indexed()) rebuildIndex();
        return true;
    }
    return false;
}

void Object::rebuildIndex() {
    // Clear before the size test: a table that shrinks to 12 must drop its old index so that
    // findOwn goes back to scanning.
    if (m_extras) m_extras->index.clear();
    if (m_properties.size() <= indexThreshold) return;
    auto& index = extras().index;
    for (std::size_t i = 0; i < m_properties.size(); ++i)
        index.add(m_properties, std::uint32_t(i));
}

static void markValue(Tracer& tracer, const Value& v) {
    if (v.isString())
        tracer.mark(v.asString());
    else if (v.isObject())
        tracer.mark(v.asObject());
}

void Object::trace(Tracer& tracer) {
    tracer.mark(m_proto);
    for (const Property& p : m_properties) {
        tracer.mark(p.name);
        // The key can be a different cell from the name when case was folded, so both are marked.
        tracer.mark(p.key);
        markValue(tracer, p.value);
        tracer.mark(p.getter);
        tracer.mark(p.setter);
    }
    if (!m_extras) return;
    for (auto& [key, watch] : m_extras->watches) {
        tracer.mark(key);
        tracer.mark(watch.callback);
        markValue(tracer, watch.userData);
    }
    for (Object* o : m_extras->interfaces)
        tracer.mark(o);
}

// Leaves out the object itself, so each class can add its own sizeof without counting the base
// part twice.
std::size_t Object::tableFootprint() const {
    std::size_t bytes = m_properties.capacity() * sizeof(Property);
    if (m_extras)
        bytes += sizeof(Extras) + m_extras->index.bytes() + m_extras->watches.size() * 64 +
                 m_extras->interfaces.capacity() * sizeof(Object*);
    return bytes;
}

std::size_t Object::footprint() const {
    return sizeof(*this) + tableFootprint();
}

void PrimitiveObject::trace(Tracer& tracer) {
    Object::trace(tracer);
    markValue(tracer, m_primitive);
}

// Ten digits cannot overflow the 64-bit sum. "4294967294" is the largest index accepted;
// "4294967295" and "007" are refused, and `index` is then left untouched.
bool parseArrayIndex(std::string_view text, std::uint32_t& index) {
    if (text.empty() || text.size() > 10) return false;
    if (text.size() > 1 && text[0] == '0') return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + std::uint64_t(c - '0');
    }
    if (value >= 0xFFFFFFFFull) return false;
    index = std::uint32_t(value);
    return true;
}

namespace {
// A write this far past the dense run (or further) goes to the sparse map: filling the gap with
// holes would take memory for elements nobody stored.
std::size_t denseReach(std::size_t denseSize) {
    // With 1000 dense slots the reach is 500: index 1499 extends the run, 1500 goes to the map. An
    // empty array takes up to 63.
    return std::max<std::size_t>(64, denseSize / 2);
}
constexpr std::size_t sparseEntryBytes = sizeof(std::uint32_t) + sizeof(Value) + 48;
} // namespace

Value ArrayObject::at(std::uint32_t index) const {
    // A hole inside the run needs no look in the map, whose keys all lie past the run.
    if (index < m_dense.size()) return m_present[index] ? m_dense[index] : Value();
    auto it = m_sparse.find(index);
    return it == m_sparse.end() ? Value() : it->second;
}

bool ArrayObject::has(std::uint32_t index) const {
    if (index < m_dense.size()) return m_present[index];
    return m_sparse.count(index) != 0;
}

void ArrayObject::put(Machine& vm, std::uint32_t index, const Value& value) {
    if (index >= maxLength) return; // not an element index
    if (index < m_dense.size()) {
        m_dense[index] = value;
        m_present[index] = true;
    } else if (index - m_dense.size() < denseReach(m_dense.size())) {
        std::size_t before = m_dense.capacity();
        m_dense.resize(std::size_t(index) + 1);
        m_present.resize(std::size_t(index) + 1, false);
        absorbSparse(); // before the write: an older sparse copy of `index` must not win
        m_dense[index] = value;
        m_present[index] = true;
        // Measured after absorbSparse, which may also have grown the run. The extra byte per slot
        // stands for the presence flag, as in footprint.
        if (m_dense.capacity() > before)
            vm.heap().charge((m_dense.capacity() - before) * (sizeof(Value) + 1));
    } else {
        auto [it, added] = m_sparse.insert_or_assign(index, value);
        if (added) vm.heap().charge(sparseEntryBytes);
    }
    // Cannot wrap to 0, because the largest index was refused at the top.
    if (index >= m_length) m_length = index + 1;
}

bool ArrayObject::push(Machine& vm, const Value& value) {
    // Without this test put would drop the value silently and push would still report success.
    if (m_length >= maxLength) return false;
    put(vm, m_length, value);
    return true;
}

// Takes the smallest key first. With a run of 3 and keys 3, 4 and 9, the first two are appended
// and 9 stays. Keys below the run's size occur when put has just resized over them.
void ArrayObject::absorbSparse() {
    while (!m_sparse.empty()) {
        auto first = m_sparse.begin();
        if (first->first > m_dense.size()) return;
        if (first->first == m_dense.size()) {
            m_dense.push_back(first->second);
            m_present.push_back(true);
        } else {
            m_dense[first->first] = first->second;
            m_present[first->first] = true;
        }
        m_sparse.erase(first);
    }
}

void ArrayObject::remove(std::uint32_t index) {
    if (index < m_dense.size()) {
        // trace marks dense slots without checking for holes, so a value left here would stay
        // alive.
        m_dense[index] = Value();
        m_present[index] = false;
        return;
    }
    m_sparse.erase(index);
}

void ArrayObject::setLength(std::uint32_t length) {
    if (length < m_dense.size()) {
        m_dense.resize(length);
        m_present.resize(length);
    }
    m_sparse.erase(m_sparse.lower_bound(length), m_sparse.end());
    m_length = length;
}

void ArrayObject::assign(Machine& vm, std::vector<Value> values) {
    std::size_t before = m_dense.capacity();
    m_sparse.clear();
    // Read the size before the move empties `values`.
    m_length = std::uint32_t(std::min<std::size_t>(values.size(), maxLength));
    m_dense = std::move(values);
    m_dense.resize(m_length);
    m_present.assign(m_dense.size(), true);
    // The run takes over the buffer of `values`, so only capacity beyond the old buffer's is
    // charged.
    if (m_dense.capacity() > before)
        vm.heap().charge((m_dense.capacity() - before) * (sizeof(Value) + 1));
}

std::size_t ArrayObject::storedCount() const {
    return std::size_t(std::count(m_present.begin(), m_present.end(), true)) + m_sparse.size();
}

std::size_t ArrayObject::footprint() const {
    return sizeof(*this) + tableFootprint() + m_dense.capacity() * (sizeof(Value) + 1) +
           m_sparse.size() * sparseEntryBytes;
}

// A hole reports false, as if the array had no such property, and leaves `out` alone.
bool ArrayObject::getSpecial(Machine& vm, StringCell* key, Value& out) {
    if (key == vm.names().length) {
        out = Value(double(m_length));
        return true;
    }
    std::uint32_t index;
    if (!parseArrayIndex(key->view(), index) || !has(index)) return false;
    out = at(index);
    return true;
}

bool ArrayObject::setSpecial(Machine& vm, StringCell* key, const Value& value) {
    if (key == vm.names().length) {
        // Only a whole number that a length can hold changes it; anything else is ignored.
        double n = vm.toNumber(value);
        // NaN fails the first comparison. The result is true even when nothing changes, so
        // `length` is handled here in either case.
        if (n >= 0 && n <= double(maxLength) && n == std::floor(n)) setLength(std::uint32_t(n));
        return true;
    }
    std::uint32_t index;
    if (!parseArrayIndex(key->view(), index)) return false;
    put(vm, index, value);
    return true;
}

// `length` is not an index, so it reports false here, as a hole does.
bool ArrayObject::deleteSpecial(Machine&, StringCell* key) {
    std::uint32_t index;
    if (!parseArrayIndex(key->view(), index) || !has(index)) return false;
    remove(index);
    return true;
}

void ArrayObject::specialKeys(Machine& vm, std::vector<StringCell*>& keys) {
    forEachStored([&](std::uint32_t index, const Value&) {
        keys.push_back(vm.heap().intern(std::to_string(index)));
        return true;
    });
}

void ArrayObject::trace(Tracer& tracer) {
    Object::trace(tracer);
    for (const Value& v : m_dense)
        markValue(tracer, v);
    for (const auto& [index, v] : m_sparse)
        markValue(tracer, v);
}

// Marking the parent keeps the rest of the chain reachable from its innermost link.
void Scope::trace(Tracer& tracer) {
    tracer.mark(object);
    tracer.mark(parent);
}

void ConstantPool::trace(Tracer& tracer) {
    for (StringCell* s : strings)
        tracer.mark(s);
}

void FunctionObject::trace(Tracer& tracer) {
    Object::trace(tracer);
    tracer.mark(m_script.name);
    // Null for native functions. The list is held by shared_ptr, but its names are heap cells, so
    // each function sharing it marks them.
    if (m_script.parameters)
        for (const Parameter& p : *m_script.parameters)
            tracer.mark(p.name);
    tracer.mark(m_script.scope);
    tracer.mark(m_script.pool);
    tracer.mark(m_script.target);
}

} // namespace avm1
