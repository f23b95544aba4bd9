// LoadVars: variables as URL-encoded text ("name=value&..."), read from a loaded file or a
// string, and written back by toString.
#include "engine/avm1/builtins/builtins.h"
#include "engine/avm1/builtins/data_load.h"

#include <string>

namespace avm1::builtins {

namespace {

// Form encoding writes a space as '+'.
std::string formDecoded(std::string_view text) {
    // Plus signs are replaced before percent decoding: done afterwards, a "%2B" would already be a
    // real '+' and turn into a space.
    std::string spaced(text);
    for (char& c : spaced)
        if (c == '+') c = ' ';
    return unescapeText(spaced);
}

// Sets each "name=value" pair of `text` on `self`.
void decodeInto(Machine& vm, Object* self, const Value& text) {
    const std::string source = vm.toStdString(text);
    // rest and pair are views into source, which must stay unchanged while the loop runs.
    std::string_view rest = source;
    while (!rest.empty() && !vm.unwinding()) {
        const std::size_t amp = rest.find('&');
        // Without an '&', amp is npos, so the pair is all that remains and the next line empties
        // rest, which ends the loop.
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const std::size_t equals = pair.find('=');
        // Skips pieces with no '=' or no name. The split is at the first '=': "a=b=c" sets a to
        // "b=c", and "a=" sets an empty string.
        if (equals == std::string_view::npos || equals == 0) continue;
        if (!vm.work()) return;
        vm.setMember(self, vm.intern(formDecoded(pair.substr(0, equals))),
                     Value(vm.newString(formDecoded(pair.substr(equals + 1)))));
    }
}

Value decode(Machine& vm, const CallInfo& info) {
    if (Object* self = thisObject(info)) decodeInto(vm, self, info.arg(0));
    return Value();
}

// The enumerable variables, oldest first, without the methods.
Value toString(Machine& vm, const CallInfo& info) {
    Object* self = thisObject(info);
    if (!self) return Value();
    std::vector<StringCell*> names = vm.enumerate(self);
    std::string out;
    // Walks the names backwards, since enumerate gives the newest first.
    for (auto it = names.rbegin(); it != names.rend() && !vm.unwinding(); ++it) {
        const Value v = vm.getMember(self, *it);
        if (v.isObject() && v.asObject()->kind() == ObjectKind::Function) continue;
        const std::string text = vm.toStdString(v);
        // Each pair adds at least an '=', so out is empty only before the first one.
        if (!out.empty()) out += '&';
        out += escapeText((*it)->view()) + '=' + escapeText(text);
        // Checked as the text grows, so an oversized result is given up early.
        if (!vm.admitString(out.size())) return Value();
    }
    if (vm.unwinding()) return Value();
    return Value(vm.newString(std::move(out)));
}

// A new object needs no setting up: its variables come later, from decode or a load.
Value construct(Machine&, const CallInfo&) {
    return Value();
}

} // namespace

void installLoadVars(Machine& vm) {
    Object* proto = vm.newObject();
    defineClass(vm, "LoadVars", proto, construct);
    // decodeInto is built into the onData handler, so loaded text and text given to decode are
    // read by the same code.
    installLoading(vm, proto, onDataTaking<decodeInto>);
    vm.defineMethod(proto, "decode", decode);
    vm.defineMethod(proto, "toString", toString);
}

} // namespace avm1::builtins
