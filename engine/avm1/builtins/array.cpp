// Array and its methods, sort and sortOn with their option flags.
#include "base/text.h"
#include "engine/avm1/builtins/builtins.h"

#include <algorithm>
#include <cmath>

namespace avm1::builtins {

namespace {

// The flags combine by bits, so 18 asks for Descending and Numeric together. Scripts get the same
// values from the constants that installArray puts on the constructor, so a changed number here
// changes those too.
enum SortOption : int {
    CaseInsensitive = 1,
    Descending = 2,
    UniqueSort = 4,
    ReturnIndexedArray = 8,
    Numeric = 16,
};

// Gives null when `this` is not an array, so a caller has to test the result before using it.
ArrayObject* thisArray(const CallInfo& info) {
    return dynamic_cast<ArrayObject*>(info.thisValue.asObject());
}

// A relative index argument (negative counts from the end), clamped to [0, length].
std::size_t relativeIndex(Machine& vm, const CallInfo& info, std::size_t i, std::size_t length,
                          std::size_t fallback) {
    // A missing argument and an explicit undefined both take the fallback, which lets slice(2,
    // undefined) run to the end.
    if (i >= info.args.size() || info.args[i].isUndefined()) return fallback;
    double n = toInteger(vm.toNumber(info.args[i]));
    // With length 5, -2 becomes 3 and -9 becomes 0; the next line brings 9 down to 5. The result
    // may equal the length, so it is a bound and not necessarily a valid element index.
    if (n < 0) n = std::max(0.0, double(length) + n);
    return std::size_t(std::min(n, double(length)));
}

// The array made from `values`; past the largest length the script is stopped.
Value arrayOf(Machine& vm, std::vector<Value> values) {
    if (values.size() > ArrayObject::maxLength) {
        vm.abort("Error: a script made an array longer than the largest length and was stopped.");
        return Value();
    }
    return Value(vm.newArray(std::move(values)));
}

Value construct(Machine& vm, const CallInfo& info) {
    ArrayObject* array = vm.newArray();
    // A single number is a length, while a single value of another type becomes the one element:
    // Array(3) has length 3, Array("3") holds a text.
    if (info.args.size() == 1 && info.args[0].isNumber()) {
        // A length alone takes no memory; one no array can have gives an empty array.
        double n = info.args[0].asNumber();
        // NaN fails both comparisons and so leaves the array empty; a fraction is cut, 2.7 giving
        // length 2.
        if (n >= 0 && n <= double(ArrayObject::maxLength)) array->setLength(std::uint32_t(n));
    } else {
        array->assign(vm, std::vector<Value>(info.args.begin(), info.args.end()));
    }
    return Value(array);
}

Value push(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a) return Value();
    // Stops at the first value the array refuses. Those before it stay in, and the length returned
    // counts them.
    for (const Value& v : info.args)
        if (!a->push(vm, v)) break;
    return Value(double(a->length()));
}

Value pop(Machine&, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a || a->length() == 0) return Value();
    // The value is read before the length shrinks, since the shorter length no longer covers its
    // slot.
    Value v = a->at(a->length() - 1);
    a->setLength(a->length() - 1);
    return v;
}

Value shift(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a || a->length() == 0) return Value();
    std::vector<Value> e;
    // Works on a full copy and writes it back, so a failed copy leaves the array as it was.
    if (!copyElements(vm, a, e)) return Value();
    Value v = e.front();
    e.erase(e.begin());
    a->assign(vm, std::move(e));
    return v;
}

Value unshift(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a) return Value();
    // When the new length would pass the limit nothing is inserted, and the unchanged length is
    // returned.
    if (std::size_t(a->length()) + info.args.size() <= ArrayObject::maxLength) {
        std::vector<Value> e;
        if (!copyElements(vm, a, e)) return Value();
        e.insert(e.begin(), info.args.begin(), info.args.end());
        a->assign(vm, std::move(e));
    }
    return Value(double(a->length()));
}

Value slice(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a) return Value();
    std::size_t n = a->length();
    std::size_t from = relativeIndex(vm, info, 0, n, 0);
    std::size_t to = relativeIndex(vm, info, 1, n, n);
    std::vector<Value> out;
    // A start at or past the end yields a new empty array, not undefined.
    if (from < to) {
        // The memory is asked for before the vector grows, so a refusal ends the call without the
        // allocation.
        if (!vm.reserve((to - from) * sizeof(Value))) return Value();
        out.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            out.push_back(a->at(std::uint32_t(i)));
            if (!vm.work()) return Value();
        }
    }
    return arrayOf(vm, std::move(out));
}

Value splice(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a || info.args.empty()) return Value();
    std::vector<Value> e;
    // The copy is taken before the arguments are converted. The indices and iterators below refer
    // to this copy, so its size stays fixed even if a conversion runs script.
    if (!copyElements(vm, a, e)) return Value();
    std::size_t n = e.size();
    std::size_t from = relativeIndex(vm, info, 0, n, 0);
    std::size_t count = n - from;
    if (info.args.size() > 1) {
        double c = toInteger(vm.toNumber(info.args[1]));
        // Limits the count to what follows the start: with 5 elements and start 3, a count of 9
        // becomes 2 and -1 becomes 0.
        count = std::size_t(std::max(0.0, std::min(c, double(n - from))));
    }
    // The removed values are copied out before the erase destroys them. For [1,2,3,4] and
    // splice(1, 2, 9), this holds [2,3], the erase leaves [1,4], and the insert makes [1,9,4].
    std::vector<Value> removed(e.begin() + std::ptrdiff_t(from),
                               e.begin() + std::ptrdiff_t(from + count));
    e.erase(e.begin() + std::ptrdiff_t(from), e.begin() + std::ptrdiff_t(from + count));
    // The first two arguments are the start and the count, so the values to insert begin at the
    // third. If they do not fit within the largest length, the removal still takes effect without
    // them.
    if (info.args.size() > 2 && e.size() + info.args.size() - 2 <= ArrayObject::maxLength)
        e.insert(e.begin() + std::ptrdiff_t(from), info.args.begin() + 2, info.args.end());
    a->assign(vm, std::move(e));
    return arrayOf(vm, std::move(removed));
}

Value concat(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    std::vector<Value> out;
    // A `this` that is not an array adds nothing, and the result is built from the arguments
    // alone.
    if (a && !copyElements(vm, a, out)) return Value();
    for (const Value& v : info.args) {
        // Array arguments are opened one level: [1].concat([2,[3]], 4) gives 1, 2, [3], 4.
        if (auto* other = dynamic_cast<ArrayObject*>(v.asObject())) {
            std::vector<Value> more;
            if (!vm.reserve(out.size() * sizeof(Value)) || !copyElements(vm, other, more))
                return Value();
            out.insert(out.end(), more.begin(), more.end());
        } else {
            out.push_back(v);
        }
    }
    return arrayOf(vm, std::move(out));
}

// Removes an array from the conversions in progress when its join ends, whichever way.
class ConvertingToText {
public:
    // The list belongs to the machine and is shared by nested joins, so an inner join sees the
    // arrays of the outer ones. Guards must end in the reverse order of their making, because the
    // destructor drops whatever entry is last.
    ConvertingToText(Machine& vm, Object* object)
        : m_list(vm.convertingToText()) {
        m_list.push_back(object);
    }
    ~ConvertingToText() { m_list.pop_back(); }
    // A copy would pop the list a second time and remove another array's entry.
    ConvertingToText(const ConvertingToText&) = delete;
    ConvertingToText& operator=(const ConvertingToText&) = delete;

private:
    std::vector<Object*>& m_list;
};

Value join(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a) return Value();
    // An array inside itself (a[0] = a, or through other arrays) prints as the empty string
    // where it recurs, so the text of a cycle is finite.
    auto& converting = vm.convertingToText();
    // This test has to come before the guard below, which adds the array itself to the list and
    // would make the search succeed every time.
    if (std::find(converting.begin(), converting.end(), a) != converting.end())
        return Value(vm.names().empty);
    ConvertingToText guard(vm, a);
    std::string separator =
        info.args.empty() || info.args[0].isUndefined() ? "," : vm.toStdString(info.args[0]);
    std::string out;
    // Read each element as it comes: an element's toString may change the array.
    const std::uint32_t length = a->length();
    for (std::uint32_t i = 0; i < length; ++i) {
        StringCell* text = vm.toString(a->at(i));
        // Converting an element can run script that stops the machine, so this is tested before
        // the text is used.
        if (vm.unwinding()) return Value();
        std::size_t adding = (i ? separator.size() : 0) + text->size();
        // The size is cleared with the machine before the text grows. The separator counts from
        // the second element on, matching the append below.
        if (!vm.admitString(out.size() + adding) || !vm.work()) return Value();
        if (i) out += separator;
        out += text->view();
    }
    return Value(vm.newString(std::move(out)));
}

Value toString(Machine& vm, const CallInfo& info) {
    // The arguments are dropped, so the separator is the comma whatever the script passed.
    CallInfo joinInfo{info.thisValue, {}, info.callee};
    return join(vm, joinInfo);
}

// Reverses in place: the same array comes back, not a new one.
Value reverse(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a) return Value();
    std::vector<Value> e;
    if (!copyElements(vm, a, e)) return Value();
    std::reverse(e.begin(), e.end());
    a->assign(vm, std::move(e));
    return info.thisValue;
}

// A merge sort that stays in bounds whatever the comparison answers (script comparators need
// not be consistent). `less(a, b)` < 0 means a first; it may stop early by returning false.
template <class Compare> bool mergeSort(std::vector<std::size_t>& order, Compare&& compare) {
    // Merges runs of width 1, 2, 4 and so on from `order` into `buffer`, without recursion. What
    // moves are indices, so the elements themselves stay put until the caller applies the order.
    // After a false return `order` may be partly sorted and should be dropped.
    std::vector<std::size_t> buffer(order.size());
    for (std::size_t width = 1; width < order.size(); width *= 2) {
        for (std::size_t lo = 0; lo < order.size(); lo += 2 * width) {
            // Both bounds are clamped for a short tail: with 5 entries and width 2, the run at 4
            // gets mid = hi = 5 and is simply copied.
            std::size_t mid = std::min(lo + width, order.size());
            std::size_t hi = std::min(lo + 2 * width, order.size());
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                int c = 0;
                // The right entry is compared against the left and goes first only when strictly
                // smaller, so equal entries keep their original order.
                if (!compare(order[j], order[i], c)) return false;
                buffer[k++] = c < 0 ? order[j++] : order[i++];
            }
            while (i < mid)
                buffer[k++] = order[i++];
            while (j < hi)
                buffer[k++] = order[j++];
        }
        // The pass has filled the whole buffer, so swapping makes it the input of the next pass
        // and frees the old one for reuse.
        order.swap(buffer);
    }
    return true;
}

int compareDefault(Machine& vm, const Value& a, const Value& b, int options) {
    // undefined sorts last whatever the order
    if (a.isUndefined() || b.isUndefined())
        return a.isUndefined() == b.isUndefined() ? 0 : (a.isUndefined() ? 1 : -1);
    // Two real numbers are compared as they are, and a NaN among them counts as equal. Other
    // values compare as numbers if both convert, so "10" follows "9"; if either gives NaN, the
    // pair falls through to text, where "10" comes before "9".
    if (options & Numeric) {
        double x = vm.toNumber(a), y = vm.toNumber(b);
        if (a.isNumber() && b.isNumber()) return x < y ? -1 : x > y ? 1 : 0;
        if (!std::isnan(x) && !std::isnan(y)) return x < y ? -1 : x > y ? 1 : 0;
    }
    std::string x = vm.toStdString(a), y = vm.toStdString(b);
    if (options & CaseInsensitive) {
        x = base::lowerAscii(x);
        y = base::lowerAscii(y);
    }
    return x < y ? -1 : x > y ? 1 : 0;
}

// Sorts `keys` (one per element) and applies the order to the array, honouring the flags.
Value sortBy(Machine& vm, ArrayObject* a, const std::vector<std::vector<Value>>& keys,
             Object* comparator, const std::vector<int>& options) {
    std::vector<Value> elements;
    if (!copyElements(vm, a, elements)) return Value();
    // Covers two index lists, `order` here and the buffer of the same size inside mergeSort.
    if (!vm.reserve(elements.size() * 2 * sizeof(std::size_t))) return Value();
    std::vector<std::size_t> order(elements.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    bool duplicate = false;
    bool ok = mergeSort(order, [&](std::size_t x, std::size_t y, int& result) {
        result = 0;
        // A later key is consulted only while the earlier ones tie.
        for (std::size_t k = 0; k < keys[x].size() && result == 0; ++k) {
            // The last option serves any further keys: options {16, 2} with three keys are used as
            // 16, 2, 2. `options` must not be empty, or size() - 1 would wrap round.
            int option = options[std::min(k, options.size() - 1)];
            if (comparator) {
                Value args[2] = {keys[x][k], keys[y][k]};
                // The answer is cut to a whole number first, so a comparator returning 0.5 reports
                // a tie.
                result = int(toInteger(vm.toNumber(vm.call(Value(comparator), Value(), args))));
                result = result < 0 ? -1 : result > 0 ? 1 : 0;
            } else {
                result = compareDefault(vm, keys[x][k], keys[y][k], option);
            }
            if (option & Descending) result = -result;
        }
        if (result == 0) duplicate = true;
        // Refused work ends the sort, and the array keeps its old contents because assign comes
        // only after a full sort.
        return vm.work();
    });
    if (!ok) return Value();
    // UniqueSort and ReturnIndexedArray concern the whole result, so they are read from the first
    // option alone.
    int first = options.empty() ? 0 : options[0];
    if ((first & UniqueSort) && duplicate) return Value(0.0);
    // The array itself is left unsorted here: [30,10,20] sorted numerically answers [1,2,0], the
    // old positions in their new order.
    if (first & ReturnIndexedArray) {
        std::vector<Value> indices;
        for (std::size_t i : order)
            indices.push_back(Value(double(i)));
        return arrayOf(vm, std::move(indices));
    }
    std::vector<Value> sorted(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = elements[order[i]];
    a->assign(vm, std::move(sorted));
    return Value(a);
}

Value sort(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a) return Value();
    Object* comparator = nullptr;
    int options = 0;
    std::size_t next = 0;
    // A function in first place moves the flags to the second argument: sort(16) and sort(f, 2)
    // are both understood.
    if (auto* f = dynamic_cast<FunctionObject*>(info.arg(0).asObject())) {
        comparator = f;
        next = 1;
    }
    if (next < info.args.size()) options = toInt32(vm.toNumber(info.args[next]));
    std::vector<Value> elements;
    if (!copyElements(vm, a, elements)) return Value();
    if (!vm.reserve(elements.size() * sizeof(std::vector<Value>))) return Value();
    std::vector<std::vector<Value>> keys;
    keys.reserve(elements.size());
    // Each element becomes a row with one key, itself, so sortBy can serve both sort and sortOn.
    for (const Value& v : elements)
        keys.push_back({v});
    return sortBy(vm, a, keys, comparator, {options});
}

Value sortOn(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a || info.args.empty()) return Value();
    std::vector<StringCell*> fields;
    // The fields may come as an array of names or as one name. Holes in the array are skipped, so
    // they add no key.
    if (auto* list = dynamic_cast<ArrayObject*>(info.arg(0).asObject()))
        list->forEachStored([&](std::uint32_t, const Value& v) {
            fields.push_back(vm.toString(v));
            return vm.work();
        });
    else
        fields.push_back(vm.toString(info.arg(0)));
    if (fields.empty()) return Value(a);
    std::vector<int> options;
    if (auto* list = dynamic_cast<ArrayObject*>(info.arg(1).asObject())) {
        list->forEachStored([&](std::uint32_t, const Value& v) {
            options.push_back(toInt32(vm.toNumber(v)));
            return vm.work();
        });
    } else {
        options.push_back(toInt32(numberArg(vm, info, 1, 0)));
    }
    // An empty option array would break the lookup in sortBy, which needs at least one entry.
    if (options.empty()) options.push_back(0);
    // The conversions above can run script, so a stop raised there is caught before any element is
    // copied.
    if (vm.unwinding()) return Value();
    std::vector<Value> elements;
    if (!copyElements(vm, a, elements)) return Value();
    if (!vm.reserve(elements.size() * (sizeof(std::vector<Value>) + fields.size() * sizeof(Value))))
        return Value();
    std::vector<std::vector<Value>> keys;
    keys.reserve(elements.size());
    for (const Value& v : elements) {
        std::vector<Value> row;
        // An element that is not an object gets undefined for every field, so such elements tie
        // with one another.
        for (StringCell* field : fields)
            row.push_back(v.isObject() ? vm.getMember(v.asObject(), field) : Value());
        if (!vm.work(fields.size())) return Value();
        keys.push_back(std::move(row));
    }
    return sortBy(vm, a, keys, nullptr, options);
}

} // namespace

// Makes a dense copy in which holes read as undefined: length 3 with only index 1 stored gives
// undefined, the value, undefined. On false the contents of `out` are not to be used, and callers
// return before touching the array.
bool copyElements(Machine& vm, const ArrayObject* a, std::vector<Value>& out) {
    if (!vm.reserve(std::size_t(a->length()) * sizeof(Value))) return false;
    out.assign(a->length(), Value());
    a->forEachStored([&](std::uint32_t index, const Value& value) {
        out[index] = value;
        return true;
    });
    // The work charged follows the stored elements, not the length, so a long but mostly empty
    // array costs little here, though its memory was reserved in full.
    return vm.work(a->storedCount());
}

void installArray(Machine& vm) {
    Builtins& b = vm.builtins();
    // The prototype is itself an array, and its own prototype is set by hand to objectProto, which
    // therefore has to exist before this runs.
    b.arrayProto = vm.newArray();
    b.arrayProto->setProto(b.objectProto);
    b.arrayCtor = defineClass(vm, "Array", b.arrayProto, construct, construct);
    Object* p = b.arrayProto;
    vm.defineMethod(p, "push", push);
    vm.defineMethod(p, "pop", pop);
    vm.defineMethod(p, "shift", shift);
    vm.defineMethod(p, "unshift", unshift);
    vm.defineMethod(p, "slice", slice);
    vm.defineMethod(p, "splice", splice);
    vm.defineMethod(p, "concat", concat);
    vm.defineMethod(p, "join", join);
    vm.defineMethod(p, "toString", toString);
    vm.defineMethod(p, "reverse", reverse);
    vm.defineMethod(p, "sort", sort);
    vm.defineMethod(p, "sortOn", sortOn);
    Object* ctor = b.arrayCtor;
    // The constants are hidden from enumeration and can be neither deleted nor overwritten, so
    // scripts keep seeing the values sortBy tests.
    vm.defineOwn(ctor, "CASEINSENSITIVE", Value(CaseInsensitive), DontEnum | DontDelete | ReadOnly);
    vm.defineOwn(ctor, "DESCENDING", Value(Descending), DontEnum | DontDelete | ReadOnly);
    vm.defineOwn(ctor, "UNIQUESORT", Value(UniqueSort), DontEnum | DontDelete | ReadOnly);
    vm.defineOwn(ctor, "RETURNINDEXEDARRAY", Value(ReturnIndexedArray),
                 DontEnum | DontDelete | ReadOnly);
    vm.defineOwn(ctor, "NUMERIC", Value(Numeric), DontEnum | DontDelete | ReadOnly);
}

} // namespace avm1::builtins
