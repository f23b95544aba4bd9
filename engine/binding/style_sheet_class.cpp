// TextField.StyleSheet: named styles (objects of CSS properties in script form) that a text
// field applies to its HTML text. The styles live in a hidden member of the sheet, one object
// per selector, so a sheet subclassed or extended by a script keeps working.
#include "base/text.h"
#include "engine/avm1/builtins/builtins.h"
#include "engine/binding/binding.h"
#include "engine/display/style_sheet.h"

namespace avm1 {

namespace {

constexpr std::string_view kStyles = "_styles";

Object* stylesOf(Machine& vm, Object* sheet, bool create) {
    if (!sheet) return nullptr;
    Value styles = vm.getMember(sheet, vm.intern(kStyles));
    if (Object* o = styles.asObject(); o || !create) return o;
    Object* fresh = vm.newObject();
    vm.defineOwn(sheet, kStyles, Value(fresh), DontEnum);
    return fresh;
}

// A copy of the enumerable data members of `style`, so later changes to either side stay apart.
Object* copyStyle(Machine& vm, Object* style) {
    Object* copy = vm.newObject();
    for (const Property& p : style->properties())
        if (!(p.flags & DontEnum) && !p.isAccessor()) vm.defineOwn(copy, p.name->view(), p.value);
    return copy;
}

display::StyleDeclarations declarationsOf(Machine& vm, Object* style) {
    display::StyleDeclarations out;
    for (const Property& p : style->properties())
        if (!(p.flags & DontEnum) && !p.isAccessor())
            out.emplace_back(std::string(p.name->view()), vm.toStdString(p.value));
    return out;
}

Value construct(Machine& vm, const CallInfo& info) {
    stylesOf(vm, info.thisValue.asObject(), true);
    return Value();
}

void putStyle(Machine& vm, Object* sheet, std::string_view name, Object* style) {
    Object* styles = stylesOf(vm, sheet, true);
    if (style)
        vm.setMember(styles, vm.intern(name), Value(copyStyle(vm, style)));
    else
        vm.deleteMember(styles, vm.intern(name));
}

// parseCSS(text): adds the text's rules to the sheet, a selector named again taking the later
// values property by property; false, with the sheet unchanged, when the text is not well formed.
Value parseCSS(Machine& vm, const CallInfo& info) {
    Object* sheet = info.thisValue.asObject();
    if (!sheet) return Value(false);
    auto rules = display::parseCss(vm.toStdString(info.arg(0)));
    if (!rules) return Value(false);
    Object* styles = stylesOf(vm, sheet, true);
    for (const display::CssRule& rule : *rules) {
        StringCell* key = vm.intern(rule.selector);
        Object* style = vm.getMember(styles, key).asObject();
        if (!style) {
            style = vm.newObject();
            vm.setMember(styles, key, Value(style));
        }
        for (const auto& [name, value] : rule.declarations)
            vm.setMember(style, vm.intern(name), Value(vm.newString(value)));
    }
    return Value(true);
}

Value getStyle(Machine& vm, const CallInfo& info) {
    Object* styles = stylesOf(vm, info.thisValue.asObject(), false);
    if (!styles) return Value::null();
    Object* style = vm.getMember(styles, vm.intern(vm.toStdString(info.arg(0)))).asObject();
    return style ? Value(copyStyle(vm, style)) : Value::null();
}

// setStyle(name, style): a copy of the style; null or undefined removes the name.
Value setStyle(Machine& vm, const CallInfo& info) {
    Object* sheet = info.thisValue.asObject();
    if (sheet && !info.args.empty())
        putStyle(vm, sheet, vm.toStdString(info.arg(0)), info.arg(1).asObject());
    return Value();
}

Value getStyleNames(Machine& vm, const CallInfo& info) {
    std::vector<Value> names;
    if (Object* styles = stylesOf(vm, info.thisValue.asObject(), false))
        for (const Property& p : styles->properties())
            if (!(p.flags & DontEnum)) names.push_back(Value(p.name));
    return Value(vm.newArray(std::move(names)));
}

Value clear(Machine& vm, const CallInfo& info) {
    if (Object* sheet = info.thisValue.asObject())
        vm.defineOwn(sheet, kStyles, Value(vm.newObject()), DontEnum);
    return Value();
}

// transform(style): the TextFormat the style stands for; null for no style.
Value transform(Machine& vm, const CallInfo& info) {
    Object* style = info.arg(0).asObject();
    if (!style) return Value::null();
    return textFormatObject(vm, display::formatFromStyle(declarationsOf(vm, style)));
}

} // namespace

std::optional<display::StyleSheet> styleSheetOf(Machine& vm, const Value& sheet) {
    Object* styles = stylesOf(vm, sheet.asObject(), false);
    if (!styles) return std::nullopt;
    display::StyleSheet out;
    for (const Property& p : styles->properties()) {
        Object* style = p.value.asObject();
        if ((p.flags & DontEnum) || !style) continue;
        std::string selector(p.name->view());
        // Tags match whatever case the HTML writes them in.
        if (!selector.empty() && selector[0] != '.') selector = base::lowerAscii(selector);
        out.formats[selector] = display::formatFromStyle(declarationsOf(vm, style));
    }
    return out;
}

void installStyleSheetClass(Machine& vm) {
    Object* proto = vm.newObject();
    vm.defineMethod(proto, "parseCSS", parseCSS);
    vm.defineMethod(proto, "getStyle", getStyle);
    vm.defineMethod(proto, "setStyle", setStyle);
    vm.defineMethod(proto, "getStyleNames", getStyleNames);
    vm.defineMethod(proto, "clear", clear);
    vm.defineMethod(proto, "transform", transform);
    FunctionObject* ctor = vm.newNative(construct);
    vm.defineOwn(ctor, "prototype", Value(proto), DontEnum | DontDelete);
    vm.defineOwn(proto, "constructor", Value(ctor), DontEnum);
    Object* textField = vm.getMember(vm.global(), vm.intern("TextField")).asObject();
    if (textField) vm.defineOwn(textField, "StyleSheet", Value(ctor), DontEnum);
}

} // namespace avm1
