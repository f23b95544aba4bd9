// Array and its methods, sort and sortOn with their option flags.
#include "base/text.h"
#include "engine/avm1/builtins/builtins.h"

#include <cmath>

namespace avm1::builtins {

namespace {

enum SortOption : int {
    CaseInsensitive = 1,
    Descending = 2,
    UniqueSort = 4,
    ReturnIndexedArray = 8,
    Numeric = 16,
};

ArrayObject* thisArray(const CallInfo& info) {
    return dynamic_cast<ArrayObject*>(info.thisValue.asObject());
}

// A relative index argument (negative counts from the end), clamped to [0, length].
std::size_t relativeIndex(Machine& vm, const CallInfo& info, std::size_t i, std::size_t length,
                          std::size_t fallback) {
    if (i >= info.args.size() || info.args[i].isUndefined()) return fallback;
    double n = toInteger(vm.toNumber(info.args[i]));
    if (n < 0) n = std::max(0.0, double(length) + n);
    return std::size_t(std::min(n, double(length)));
}

Value construct(Machine& vm, const CallInfo& info) {
    ArrayObject* array = vm.newArray();
    if (info.args.size() == 1 && info.args[0].isNumber()) {
        if (!array->resize(info.args[0].asNumber())) array->resize(0);
    } else {
        array->elements().assign(info.args.begin(), info.args.end());
    }
    return Value(array);
}

Value push(Machine&, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a) return Value();
    for (const Value& v : info.args)
        if (a->elements().size() < ArrayObject::maxLength) a->elements().push_back(v);
    return Value(double(a->elements().size()));
}

Value pop(Machine&, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a || a->elements().empty()) return Value();
    Value v = a->elements().back();
    a->elements().pop_back();
    return v;
}

Value shift(Machine&, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a || a->elements().empty()) return Value();
    Value v = a->elements().front();
    a->elements().erase(a->elements().begin());
    return v;
}

Value unshift(Machine&, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a) return Value();
    if (a->elements().size() + info.args.size() <= ArrayObject::maxLength)
        a->elements().insert(a->elements().begin(), info.args.begin(), info.args.end());
    return Value(double(a->elements().size()));
}

Value slice(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a) return Value();
    std::size_t n = a->elements().size();
    std::size_t from = relativeIndex(vm, info, 0, n, 0);
    std::size_t to = relativeIndex(vm, info, 1, n, n);
    std::vector<Value> out;
    if (from < to)
        out.assign(a->elements().begin() + std::ptrdiff_t(from),
                   a->elements().begin() + std::ptrdiff_t(to));
    return Value(vm.newArray(std::move(out)));
}

Value splice(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a || info.args.empty()) return Value();
    auto& e = a->elements();
    std::size_t n = e.size();
    std::size_t from = relativeIndex(vm, info, 0, n, 0);
    std::size_t count = n - from;
    if (info.args.size() > 1) {
        double c = toInteger(vm.toNumber(info.args[1]));
        count = std::size_t(std::max(0.0, std::min(c, double(n - from))));
    }
    std::vector<Value> removed(e.begin() + std::ptrdiff_t(from),
                               e.begin() + std::ptrdiff_t(from + count));
    e.erase(e.begin() + std::ptrdiff_t(from), e.begin() + std::ptrdiff_t(from + count));
    if (info.args.size() > 2 && e.size() + info.args.size() - 2 <= ArrayObject::maxLength)
        e.insert(e.begin() + std::ptrdiff_t(from), info.args.begin() + 2, info.args.end());
    return Value(vm.newArray(std::move(removed)));
}

Value concat(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    std::vector<Value> out;
    if (a) out = a->elements();
    for (const Value& v : info.args) {
        auto* other = dynamic_cast<ArrayObject*>(v.asObject());
        std::size_t adding = other ? other->elements().size() : 1;
        if (out.size() + adding > ArrayObject::maxLength) break;
        if (other)
            out.insert(out.end(), other->elements().begin(), other->elements().end());
        else
            out.push_back(v);
    }
    return Value(vm.newArray(std::move(out)));
}

Value join(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a) return Value();
    std::string separator =
        info.args.empty() || info.args[0].isUndefined() ? "," : vm.toStdString(info.args[0]);
    std::string out;
    // Copy first: an element's toString may change the array.
    std::vector<Value> elements = a->elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i) out += separator;
        out += vm.toString(elements[i])->view();
        if (vm.unwinding()) return Value();
        if (out.size() > (64u << 20)) break;
    }
    return Value(vm.newString(std::move(out)));
}

Value toString(Machine& vm, const CallInfo& info) {
    CallInfo joinInfo{info.thisValue, {}, info.callee};
    return join(vm, joinInfo);
}

Value reverse(Machine&, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a) return Value();
    std::reverse(a->elements().begin(), a->elements().end());
    return info.thisValue;
}

// A merge sort that stays in bounds whatever the comparison answers (script comparators need
// not be consistent). `less(a, b)` < 0 means a first; it may stop early by returning false.
template <class Compare> bool mergeSort(std::vector<std::size_t>& order, Compare&& compare) {
    std::vector<std::size_t> buffer(order.size());
    for (std::size_t width = 1; width < order.size(); width *= 2) {
        for (std::size_t lo = 0; lo < order.size(); lo += 2 * width) {
            std::size_t mid = std::min(lo + width, order.size());
            std::size_t hi = std::min(lo + 2 * width, order.size());
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                int c = 0;
                if (!compare(order[j], order[i], c)) return false;
                buffer[k++] = c < 0 ? order[j++] : order[i++];
            }
            while (i < mid)
                buffer[k++] = order[i++];
            while (j < hi)
                buffer[k++] = order[j++];
        }
        order.swap(buffer);
    }
    return true;
}

int compareDefault(Machine& vm, const Value& a, const Value& b, int options) {
    // undefined sorts last whatever the order
    if (a.isUndefined() || b.isUndefined())
        return a.isUndefined() == b.isUndefined() ? 0 : (a.isUndefined() ? 1 : -1);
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
    std::vector<Value> elements = a->elements();
    std::vector<std::size_t> order(elements.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    bool duplicate = false;
    bool ok = mergeSort(order, [&](std::size_t x, std::size_t y, int& result) {
        result = 0;
        for (std::size_t k = 0; k < keys[x].size() && result == 0; ++k) {
            int option = options[std::min(k, options.size() - 1)];
            if (comparator) {
                Value args[2] = {keys[x][k], keys[y][k]};
                result = int(toInteger(vm.toNumber(vm.call(Value(comparator), Value(), args))));
                result = result < 0 ? -1 : result > 0 ? 1 : 0;
            } else {
                result = compareDefault(vm, keys[x][k], keys[y][k], option);
            }
            if (option & Descending) result = -result;
        }
        if (result == 0) duplicate = true;
        return !vm.unwinding();
    });
    if (!ok) return Value();
    int first = options.empty() ? 0 : options[0];
    if ((first & UniqueSort) && duplicate) return Value(0.0);
    if (first & ReturnIndexedArray) {
        std::vector<Value> indices;
        for (std::size_t i : order)
            indices.push_back(Value(double(i)));
        return Value(vm.newArray(std::move(indices)));
    }
    for (std::size_t i = 0; i < order.size(); ++i)
        a->elements()[i] = elements[order[i]];
    return Value(a);
}

Value sort(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a) return Value();
    Object* comparator = nullptr;
    int options = 0;
    std::size_t next = 0;
    if (auto* f = dynamic_cast<FunctionObject*>(info.arg(0).asObject())) {
        comparator = f;
        next = 1;
    }
    if (next < info.args.size()) options = toInt32(vm.toNumber(info.args[next]));
    std::vector<std::vector<Value>> keys;
    for (const Value& v : a->elements())
        keys.push_back({v});
    return sortBy(vm, a, keys, comparator, {options});
}

Value sortOn(Machine& vm, const CallInfo& info) {
    ArrayObject* a = thisArray(info);
    if (!a || info.args.empty()) return Value();
    std::vector<StringCell*> fields;
    if (auto* list = dynamic_cast<ArrayObject*>(info.arg(0).asObject()))
        for (const Value& v : list->elements())
            fields.push_back(vm.toString(v));
    else
        fields.push_back(vm.toString(info.arg(0)));
    if (fields.empty()) return Value(a);
    std::vector<int> options;
    if (auto* list = dynamic_cast<ArrayObject*>(info.arg(1).asObject())) {
        for (const Value& v : list->elements())
            options.push_back(toInt32(vm.toNumber(v)));
    } else {
        options.push_back(toInt32(numberArg(vm, info, 1, 0)));
    }
    if (options.empty()) options.push_back(0);
    std::vector<std::vector<Value>> keys;
    for (const Value& v : a->elements()) {
        std::vector<Value> row;
        for (StringCell* field : fields)
            row.push_back(v.isObject() ? vm.getMember(v.asObject(), field) : Value());
        keys.push_back(std::move(row));
    }
    return sortBy(vm, a, keys, nullptr, options);
}

} // namespace

void installArray(Machine& vm) {
    Builtins& b = vm.builtins();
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
    vm.defineOwn(ctor, "CASEINSENSITIVE", Value(CaseInsensitive), DontEnum | DontDelete | ReadOnly);
    vm.defineOwn(ctor, "DESCENDING", Value(Descending), DontEnum | DontDelete | ReadOnly);
    vm.defineOwn(ctor, "UNIQUESORT", Value(UniqueSort), DontEnum | DontDelete | ReadOnly);
    vm.defineOwn(ctor, "RETURNINDEXEDARRAY", Value(ReturnIndexedArray),
                 DontEnum | DontDelete | ReadOnly);
    vm.defineOwn(ctor, "NUMERIC", Value(Numeric), DontEnum | DontDelete | ReadOnly);
}

} // namespace avm1::builtins
