/*
 * Starts a load for a script object and, once the bytes are back, turns them into text and passes
 * it to the object's onData. startDataLoad resets the object's progress, roots it and gives the
 * timelines a callback; that callback runs deliver, which records the size, calls onData and drops
 * the root. The byte counts are kept on the script object itself as hidden properties, where the
 * two getters read them back. A load that comes back without bytes takes the same route with
 * undefined as its data.
 */
#include "engine/avm1/builtins/data_load.h"

#include "engine/avm1/builtins/builtins.h"
#include "engine/avm1/timelines.h"

#include "base/text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace avm1::builtins {

namespace {

constexpr std::string_view kBytesLoaded = "__bytesLoaded";
constexpr std::string_view kBytesTotal = "__bytesTotal";

// DontEnum keeps both counts out of LoadVars.toString, which writes out the enumerable names.
void setCounts(Machine& vm, Object* target, Value loaded, Value total) {
    vm.defineOwn(target, kBytesLoaded, loaded, DontEnum);
    vm.defineOwn(target, kBytesTotal, total, DontEnum);
}

// The loaded bytes as text: UTF-8 unless a byte-order mark says UTF-16; a UTF-8 mark is dropped.
std::string textOf(const std::vector<std::uint8_t>& bytes) {
    const std::size_t n = bytes.size();
    if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return std::string(bytes.begin() + 3, bytes.end());
    const bool little = n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool big = n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (!little && !big) return std::string(bytes.begin(), bytes.end());
    std::string out;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        return little ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1];
    };
    // Starts after the two-byte mark and asks for a whole unit, so an odd last byte is dropped.
    for (std::size_t i = 2; i + 1 < n; i += 2) {
        std::uint32_t code = unit(i);
        // A surrogate pair takes four bytes, hence the check on i + 3 before the second unit is
        // read. D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF && i + 3 < n) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A surrogate that is left here has no partner and has no UTF-8 form, so U+FFFD takes its
        // place.
        base::appendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : code);
    }
    return out;
}

// Every path has to reach endScript and removeRoot: the root goes last so that target outlives the
// onData call.
void deliver(Machine& vm, Object* target, std::optional<std::vector<std::uint8_t>> bytes) {
    vm.beginScript();
    Value data;
    if (bytes) {
        const double size = double(bytes->size());
        setCounts(vm, target, Value(size), Value(size));
        // The size is put to the machine before the text is built; if it is refused, data stays
        // undefined.
        if (vm.admitString(bytes->size())) data = Value(vm.newString(textOf(*bytes)));
    }
    if (!vm.unwinding()) {
        // Looked up on arrival, so a handler assigned after load() was called is the one that
        // runs.
        Value onData = vm.getMember(target, vm.intern("onData"));
        const Value args[1] = {data};
        if (onData.isObject()) vm.call(onData, Value(target), args);
    }
    vm.endScript();
    vm.removeRoot(target);
}

bool startDataLoad(Machine& vm, Object* target, const Value& url) {
    Timelines* timelines = vm.timelines();
    if (!target || !timelines || url.isNullish()) return false;
    const std::string address = vm.toStdString(url);
    // Turning the URL into text can stop the script, so this is tested before anything on target
    // changes.
    if (vm.unwinding() || address.empty()) return false;
    vm.setMember(target, vm.intern("loaded"), Value(false));
    // The total stays undefined until deliver knows the size.
    setCounts(vm, target, Value(0), Value());
    // The callback holds only a raw pointer, so the root is what keeps target alive between
    // frames. One removeRoot matches it: in deliver, or below when the request is refused.
    vm.addRoot(target);
    Machine* machine = &vm;
    const bool started = timelines->loadData(
        address, [machine, target](std::optional<std::vector<std::uint8_t>> bytes) {
            deliver(*machine, target, std::move(bytes));
        });
    if (!started) vm.removeRoot(target);
    return started;
}

Value bytesLoaded(Machine& vm, const CallInfo& info) {
    Object* self = thisObject(info);
    return self ? vm.getMember(self, vm.intern(kBytesLoaded)) : Value();
}

Value bytesTotal(Machine& vm, const CallInfo& info) {
    Object* self = thisObject(info);
    return self ? vm.getMember(self, vm.intern(kBytesTotal)) : Value();
}

Value load(Machine& vm, const CallInfo& info) {
    return Value(startDataLoad(vm, thisObject(info), info.arg(0)));
}

Value refuseToSend(Machine&, const CallInfo&) {
    return Value(false);
}

Value nothing(Machine&, const CallInfo&) {
    return Value();
}

} // namespace

Value defaultOnData(Machine& vm, const CallInfo& info, TakeData take) {
    Object* self = thisObject(info);
    if (!self) return Value();
    const Value data = info.arg(0);
    // Undefined is the sole sign of failure; an empty string counts as arrived.
    const bool arrived = !data.isUndefined();
    if (arrived) {
        take(vm, self, data);
        // If reading the text stops the script, `loaded` is not set to true and onLoad does not
        // run.
        if (vm.unwinding()) return Value();
        vm.setMember(self, vm.intern("loaded"), Value(true));
    }
    const Value args[1] = {Value(arrived)};
    vm.callMethod(Value(self), vm.intern("onLoad"), args);
    return Value();
}

void installLoading(Machine& vm, Object* proto, NativeFunction onData) {
    vm.defineMethod(proto, "load", load);
    vm.defineMethod(proto, "send", refuseToSend);
    vm.defineMethod(proto, "sendAndLoad", refuseToSend);
    vm.defineMethod(proto, "getBytesLoaded", bytesLoaded);
    vm.defineMethod(proto, "getBytesTotal", bytesTotal);
    vm.defineMethod(proto, "addRequestHeader", nothing);
    vm.defineMethod(proto, "onData", onData);
    vm.defineMethod(proto, "onLoad", nothing);
    vm.defineOwn(proto, "contentType", Value(vm.intern("application/x-www-form-urlencoded")),
                 DontEnum);
}

} // namespace avm1::builtins
