// Global functions: number parsing, escaping, timers; Error and AsBroadcaster.
#include "base/text.h"
#include "engine/avm1/builtins/builtins.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace avm1::builtins {

std::string escapeText(std::string_view text) {
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    // Read as unsigned, so that bytes above 127 stay valid for isalnum and as indexes into hex:
    // the two UTF-8 bytes C3 A9 become "%C3%A9". A space becomes "%20".
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string unescapeText(std::string_view text) {
    return base::percentDecoded(text);
}

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Takes the digits that fit the radix after optional space and sign and ignores what follows:
// "12px" gives 12.
Value parseIntFn(Machine& vm, const CallInfo& info) {
    std::string text = vm.toStdString(info.arg(0));
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    // The index moves past either sign, but only '-' negates.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    double radixArg = numberArg(vm, info, 1, 0);
    // 0 stands for no radix given, in which case the text decides; NaN is mapped to it because it
    // cannot be cast to int.
    int radix = std::isnan(radixArg) ? 0 : int(radixArg);
    if (radix == 0) {
        if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            radix = 16;
            i += 2;
        } else if (i + 1 < text.size() && text[i] == '0') {
            // A leading zero means octal when every digit allows it.
            bool octal = true;
            // "010" is octal and gives 8; "019" has a 9, so it is read as decimal and gives 19.
            // The scan ends at a space, so later words do not count.
            for (std::size_t j = i; j < text.size() && !isSpace(text[j]); ++j)
                if (text[j] < '0' || text[j] > '7') octal = false;
            radix = octal ? 8 : 10;
        } else {
            radix = 10;
        }
    } else if (radix == 16 && i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        // An explicit radix of 16 allows the prefix as well; left in place, it would end the
        // number at the x and give 0.
        i += 2;
    }
    if (radix < 2 || radix > 36) return Value(nan);
    double value = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'z' ? c - 'a' + 10
                : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                       : 99;
        // 99 is above the largest radix, 36, so a character that is no letter or digit ends the
        // number.
        if (d >= radix) break;
        // Summed in a double, so a long run of digits loses precision instead of overflowing an
        // int.
        value = value * radix + d;
        any = true;
    }
    // A lone sign or "0x" has no digits and gives NaN, not 0.
    if (!any) return Value(nan);
    return Value(negative ? -value : value);
}

// Measures the number by hand and gives strtod just that part, since strtod by itself would also
// take hexadecimal, "inf" and "nan".
Value parseFloatFn(Machine& vm, const CallInfo& info) {
    std::string text = vm.toStdString(info.arg(0));
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, digits = true;
    }
    // Digits may be on either side of the point, so "5." and ".5" pass while "." and "-" do not.
    if (!digits) return Value(nan);
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // j looks ahead and i follows only if the exponent has digits: "1e+" gives 1, "2e3x" gives
        // 2000.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            i = j;
        }
    }
    return Value(std::strtod(text.substr(start, i - start).c_str(), nullptr));
}

Value isNaNFn(Machine& vm, const CallInfo& info) {
    return Value(std::isnan(vm.toNumber(info.arg(0))));
}
Value isFiniteFn(Machine& vm, const CallInfo& info) {
    return Value(std::isfinite(vm.toNumber(info.arg(0))));
}

Value escapeFn(Machine& vm, const CallInfo& info) {
    return Value(vm.newString(escapeText(vm.toStdString(info.arg(0)))));
}

Value unescapeFn(Machine& vm, const CallInfo& info) {
    return Value(vm.newString(unescapeText(vm.toStdString(info.arg(0)))));
}

Value getTimerFn(Machine& vm, const CallInfo&) {
    // The same clock that addTimer gives the timers as their starting time.
    return Value(std::floor(vm.elapsedMilliseconds()));
}

// setInterval(function, ms, args...) or setInterval(object, "method", ms, args...).
Value addTimer(Machine& vm, const CallInfo& info, bool once) {
    Value object, function;
    std::size_t next;
    // Tested first because a function is an object too and would otherwise be taken for the second
    // form.
    if (dynamic_cast<FunctionObject*>(info.arg(0).asObject())) {
        function = info.arg(0);
        next = 1;
    } else if (info.arg(0).isObject()) {
        object = info.arg(0);
        function = Value(vm.toString(info.arg(1)));
        next = 2;
    } else {
        return Value();
    }
    // `next` is the index of the interval, and the callback's arguments come after it: for
    // (object, "tick", 50, 1, 2) it is 2, the interval is 50 and the arguments are 1 and 2.
    double interval = numberArg(vm, info, next, 0);
    std::vector<Value> args;
    if (info.args.size() > next + 1)
        args.assign(info.args.begin() + std::ptrdiff_t(next + 1), info.args.end());
    int id = vm.timers().add(object, function, std::move(args), interval, once,
                             vm.elapsedMilliseconds());
    // An id of 0 means no timer was added, which the script sees as undefined.
    return id ? Value(id) : Value();
}

Value setIntervalFn(Machine& vm, const CallInfo& info) {
    return addTimer(vm, info, false);
}
Value setTimeoutFn(Machine& vm, const CallInfo& info) {
    return addTimer(vm, info, true);
}

// Serves clearInterval and clearTimeout alike, since both kinds of timer get their ids from the
// same list.
Value clearTimerFn(Machine& vm, const CallInfo& info) {
    vm.timers().remove(toInt32(vm.toNumber(info.arg(0))));
    return Value();
}

// --- Error

Value errorConstruct(Machine& vm, const CallInfo& info) {
    Object* self = info.thisValue.asObject();
    if (!self) self = vm.newObject();
    // With no message given, none is set, and the prototype's "Error" shows through.
    if (!info.args.empty() && !info.args[0].isUndefined())
        vm.defineOwn(self, "message", info.args[0]);
    return Value(self);
}

Value errorCall(Machine& vm, const CallInfo& info) {
    // Called without new there is no object to fill in, so one is made and passed to the
    // constructor as `this`.
    Object* error = vm.newError("Error");
    CallInfo construct{Value(error), info.args, info.callee};
    return errorConstruct(vm, construct);
}

Value errorToString(Machine& vm, const CallInfo& info) {
    if (!info.thisValue.isObject()) return Value(vm.intern("Error"));
    // Gives the message alone, without the name: new Error("x") reads "x".
    return Value(vm.toString(vm.getMember(info.thisValue, vm.names().message)));
}

// --- AsBroadcaster

Value broadcastMessage(Machine& vm, const CallInfo& info) {
    Object* self = info.thisValue.asObject();
    if (!self || info.args.empty()) return Value();
    // The event's name is also the name of the method called on each listener.
    StringCell* event = vm.toString(info.args[0]);
    auto* listeners =
        dynamic_cast<ArrayObject*>(vm.getMember(self, vm.intern("_listeners")).asObject());
    if (!listeners) return Value();
    std::vector<Value> snapshot; // listeners may unsubscribe while called
    if (!copyElements(vm, listeners, snapshot)) return Value();
    for (const Value& listener : snapshot) {
        if (!listener.isObject()) continue;
        Value method = vm.getMember(listener, event);
        // The listener is `this` in its own method and gets the arguments after the event name;
        // the check for empty arguments above makes subspan(1) valid.
        vm.call(method, listener, info.args.subspan(1));
        if (vm.unwinding()) return Value();
    }
    // Tells whether the list had entries, not whether one of them handled the event.
    return Value(!snapshot.empty());
}

Value addListener(Machine& vm, const CallInfo& info) {
    Object* self = info.thisValue.asObject();
    if (!self) return Value(false);
    auto* listeners =
        dynamic_cast<ArrayObject*>(vm.getMember(self, vm.intern("_listeners")).asObject());
    if (!listeners) return Value(false);
    bool present = false;
    listeners->forEachStored([&](std::uint32_t, const Value& v) {
        present = vm.strictEquals(v, info.arg(0));
        // Returning false ends the scan. It has to end at a match, because the next element would
        // overwrite `present`; it also ends when the machine allows no more work.
        return !present && vm.work();
    });
    // If the script was stopped during the scan, the listener may still be in the unseen part, so
    // nothing is added.
    if (!present && !vm.unwinding()) (void)listeners->push(vm, info.arg(0));
    return Value(true);
}

Value removeListener(Machine& vm, const CallInfo& info) {
    Object* self = info.thisValue.asObject();
    if (!self) return Value(false);
    auto* listeners =
        dynamic_cast<ArrayObject*>(vm.getMember(self, vm.intern("_listeners")).asObject());
    if (!listeners) return Value(false);
    std::vector<Value> e;
    if (!copyElements(vm, listeners, e)) return Value(false);
    // Removes the first match only, which is enough as addListener adds no duplicates. The
    // shortened copy replaces the whole list, so no hole is left behind.
    for (std::size_t i = 0; i < e.size(); ++i)
        if (vm.strictEquals(e[i], info.arg(0))) {
            e.erase(e.begin() + std::ptrdiff_t(i));
            listeners->assign(vm, std::move(e));
            return Value(true);
        }
    return Value(false);
}

// Called on AsBroadcaster, which is `this`: the three methods are read from it and set on the
// target.
Value initialize(Machine& vm, const CallInfo& info) {
    Object* target = info.arg(0).asObject();
    Object* self = info.thisValue.asObject();
    if (!target || !self) return Value();
    for (const char* name : {"broadcastMessage", "addListener", "removeListener"})
        vm.defineOwn(target, name, vm.getMember(self, vm.intern(name)), DontEnum);
    // Each target gets a list of its own; initializing one again starts an empty list and drops
    // its earlier listeners.
    vm.defineOwn(target, "_listeners", Value(vm.newArray()), DontEnum);
    return Value();
}

} // namespace

void installGlobals(Machine& vm) {
    Object* g = vm.global();
    vm.defineMethod(g, "parseInt", parseIntFn);
    vm.defineMethod(g, "parseFloat", parseFloatFn);
    vm.defineMethod(g, "isNaN", isNaNFn);
    vm.defineMethod(g, "isFinite", isFiniteFn);
    vm.defineMethod(g, "escape", escapeFn);
    vm.defineMethod(g, "unescape", unescapeFn);
    vm.defineMethod(g, "getTimer", getTimerFn);
    vm.defineMethod(g, "setInterval", setIntervalFn);
    vm.defineMethod(g, "setTimeout", setTimeoutFn);
    vm.defineMethod(g, "clearInterval", clearTimerFn);
    vm.defineMethod(g, "clearTimeout", clearTimerFn);
    vm.defineOwn(g, "NaN", Value(nan), DontEnum);
    vm.defineOwn(g, "Infinity", Value(std::numeric_limits<double>::infinity()), DontEnum);
}

void installError(Machine& vm) {
    Builtins& b = vm.builtins();
    b.errorProto = vm.newObject();
    b.errorCtor = defineClass(vm, "Error", b.errorProto, errorCall, errorConstruct);
    // Errors made without a message inherit this one.
    vm.defineOwn(b.errorProto, "message", Value(vm.intern("Error")), DontEnum);
    vm.defineOwn(b.errorProto, "name", Value(vm.intern("Error")), DontEnum);
    vm.defineMethod(b.errorProto, "toString", errorToString);
}

void installBroadcaster(Machine& vm) {
    // A plain object, not a class: nothing is constructed from it, and initialize lends its
    // methods to other objects.
    Object* broadcaster = vm.newObject();
    vm.defineOwn(vm.global(), "AsBroadcaster", Value(broadcaster), DontEnum);
    vm.defineMethod(broadcaster, "initialize", initialize);
    vm.defineMethod(broadcaster, "broadcastMessage", broadcastMessage);
    vm.defineMethod(broadcaster, "addListener", addListener);
    vm.defineMethod(broadcaster, "removeListener", removeListener);
}

} // namespace avm1::builtins
