// TextField and TextFormat.
#include "engine/avm1/builtins/builtins.h"
#include "engine/binding/binding.h"
#include "engine/display/edit_text.h"
#include "engine/display/movie_clip.h"
#include "engine/display/text_format.h"

#include <cmath>

namespace avm1 {

namespace {

using builtins::numberArg;

// Finds the text field behind the script's `this`. The result is null without a binding or when
// `this` stands for no field, so the methods below test it before use and then answer undefined.
display::EditText* self(Machine& vm, const CallInfo& info) {
    DisplayBinding* binding = bindingOf(vm);
    return binding ? binding->textFieldOf(info.thisValue.asObject()) : nullptr;
}

double rgbOf(display::Rgba c) {
    // Packs the channels as 0xRRGGBB and drops alpha. Red 255, green 128, blue 0 gives 16711680 +
    // 32768 + 0 = 16744448. The channels are widened before the shift so that it is done on
    // unsigned 32-bit values.
    return double((std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b);
}

// The reverse of rgbOf. The narrowing casts keep eight bits per channel, so anything above the low
// 24 bits is lost: 0x1FF8000 gives 255, 128, 0, just as 0xFF8000 does. Alpha is set to opaque.
display::Rgba rgbFrom(Machine& vm, const Value& v) {
    std::uint32_t rgb = toUint32(vm.toNumber(v));
    return display::Rgba{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255};
}

// These words must stay the same as the ones formatFrom compares with, or an alignment read from a
// field could not be handed back to it.
const char* alignName(display::TextAlign a) {
    switch (a) {
    case display::TextAlign::Left:
        return "left";
    case display::TextAlign::Right:
        return "right";
    case display::TextAlign::Center:
        return "center";
    case display::TextAlign::Justify:
        return "justify";
    }
    // Reached only by a value outside the listed enumerators. The switch has no default label,
    // which lets a compiler warn when an enumerator is added and not handled.
    return "left";
}

// Builds a script TextFormat without running its constructor. Members that are not set become null
// instead of being left out, and formatFrom skips null, so a format read from one field and given
// to another does not turn unset members into values.
Value formatObject(Machine& vm, const display::TextFormat& f) {
    Value ctor = vm.getMember(vm.global(), vm.intern("TextFormat"));
    Object* proto = vm.getMember(ctor, vm.names().prototype).asObject();
    Object* o = vm.newObject();
    // The prototype comes from whatever the global TextFormat is at the time of the call. If that
    // yields no object, the new object keeps the prototype it was made with.
    if (proto) o->setProto(proto);
    auto set = [&](const char* name, Value v) { vm.defineOwn(o, name, v); };
    auto optionalNumber = [&](const std::optional<double>& v) {
        return v ? Value(*v) : Value::null();
    };
    auto optionalBool = [&](const std::optional<bool>& v) { return v ? Value(*v) : Value::null(); };
    set("font", f.font ? Value(vm.newString(*f.font)) : Value::null());
    set("size", optionalNumber(f.size));
    set("color", f.color ? Value(rgbOf(*f.color)) : Value::null());
    set("bold", optionalBool(f.bold));
    set("italic", optionalBool(f.italic));
    set("underline", optionalBool(f.underline));
    set("url", f.url ? Value(vm.newString(*f.url)) : Value::null());
    set("align", f.align ? Value(vm.intern(alignName(*f.align))) : Value::null());
    set("leftMargin", optionalNumber(f.leftMargin));
    set("rightMargin", optionalNumber(f.rightMargin));
    set("indent", optionalNumber(f.indent));
    set("leading", optionalNumber(f.leading));
    return Value(o);
}

// Reads a format through getMember, so inherited members and getters count as well, and a getter
// or a conversion may run script code. A member that is null or undefined stays unset in the
// result.
display::TextFormat formatFrom(Machine& vm, Object* o) {
    display::TextFormat f;
    auto get = [&](const char* name) { return vm.getMember(o, vm.intern(name)); };
    auto number = [&](const char* name, std::optional<double>& out) {
        Value v = get(name);
        if (v.isNullish()) return;
        double n = vm.toNumber(v);
        // A number that is NaN or infinite counts as not set: a size of "abc" converts to NaN and
        // leaves f.size empty.
        if (std::isfinite(n)) out = n;
    };
    auto boolean = [&](const char* name, std::optional<bool>& out) {
        Value v = get(name);
        if (!v.isNullish()) out = vm.toBoolean(v);
    };
    if (Value v = get("font"); !v.isNullish()) f.font = vm.toStdString(v);
    number("size", f.size);
    if (Value v = get("color"); !v.isNullish()) f.color = rgbFrom(vm, v);
    boolean("bold", f.bold);
    boolean("italic", f.italic);
    boolean("underline", f.underline);
    if (Value v = get("url"); !v.isNullish()) f.url = vm.toStdString(v);
    if (Value v = get("align"); !v.isNullish()) {
        // The match is exact, so "Center" or an unknown word leaves the alignment unset and raises
        // no error.
        std::string a = vm.toStdString(v);
        if (a == "left") f.align = display::TextAlign::Left;
        if (a == "right") f.align = display::TextAlign::Right;
        if (a == "center") f.align = display::TextAlign::Center;
        if (a == "justify") f.align = display::TextAlign::Justify;
    }
    number("leftMargin", f.leftMargin);
    number("rightMargin", f.rightMargin);
    number("indent", f.indent);
    number("leading", f.leading);
    return f;
}

// Arguments fill the members in the order of the table, so that order is the constructor's
// signature. Called with "_sans" and 12, it sets font and size and makes the other eleven members
// null. Values are stored as given; formatFrom converts them when the format is used. Arguments
// past the thirteenth are ignored.
Value textFormatConstruct(Machine& vm, const CallInfo& info) {
    Object* o = info.thisValue.asObject();
    if (!o) return Value();
    static const char* names[] = {"font",        "size",   "color",  "bold",  "italic",
                                  "underline",   "url",    "target", "align", "leftMargin",
                                  "rightMargin", "indent", "leading"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        vm.defineOwn(o, names[i], i < info.args.size() ? info.args[i] : Value::null());
    return info.thisValue;
}

// getTextExtent(text, [width]) on a TextFormat: the unset members take a new field's defaults.
Value getTextExtent(Machine& vm, const CallInfo& info) {
    Object* format = info.thisValue.asObject();
    if (!format || info.args.empty()) return Value();
    // Stays empty when the width is missing, null, undefined or not finite. A zero or negative
    // width is passed on as it is.
    std::optional<double> wrapWidth;
    if (info.args.size() > 1 && !info.args[1].isNullish()) {
        double w = vm.toNumber(info.args[1]);
        if (std::isfinite(w)) wrapWidth = w;
    }
    const display::TextExtent e =
        display::measureTextExtent(vm.toStdString(info.args[0]), formatFrom(vm, format), wrapWidth);
    // The measurements go into a plain object made for this call, so later changes to the format
    // do not alter them.
    Object* o = vm.newObject();
    vm.defineOwn(o, "ascent", Value(e.ascent));
    vm.defineOwn(o, "descent", Value(e.descent));
    vm.defineOwn(o, "width", Value(e.width));
    vm.defineOwn(o, "height", Value(e.height));
    vm.defineOwn(o, "textFieldHeight", Value(e.fieldHeight));
    vm.defineOwn(o, "textFieldWidth", Value(e.fieldWidth));
    return Value(o);
}

// The object is a snapshot of the field's format. Changing its members does nothing to the field
// until it is passed to setTextFormat.
Value getTextFormat(Machine& vm, const CallInfo& info) {
    auto* t = self(vm, info);
    return t ? formatObject(vm, t->textFormat()) : Value();
}

Value getNewTextFormat(Machine& vm, const CallInfo& info) {
    auto* t = self(vm, info);
    return t ? formatObject(vm, t->newTextFormat()) : Value();
}

// setTextFormat([begin, [end,]] format): the whole text's format in this player.
Value setTextFormat(Machine& vm, const CallInfo& info) {
    auto* t = self(vm, info);
    if (!t || info.args.empty()) return Value();
    // Taking the last argument serves all three call forms. The indexes before it are not read, so
    // a call with 0, 5 and a format acts like a call with the format alone. If the last argument
    // is no object, nothing happens.
    Object* format = info.args.back().asObject();
    if (format) t->setTextFormat(formatFrom(vm, format));
    return Value();
}

Value setNewTextFormat(Machine& vm, const CallInfo& info) {
    auto* t = self(vm, info);
    if (t && info.arg(0).isObject()) t->setNewTextFormat(formatFrom(vm, info.arg(0).asObject()));
    return Value();
}

Value removeTextField(Machine& vm, const CallInfo& info) {
    if (auto* t = self(vm, info)) display::MovieClip::removeFromParent(*t);
    return Value();
}

Value replaceSel(Machine& vm, const CallInfo& info) {
    if (auto* t = self(vm, info)) t->replaceSelection(vm.toString(info.arg(0))->view());
    return Value();
}

// Maps the script-visible members of a text field to its EditText by name. The result tells
// whether the name was dealt with here: false covers an object with no field behind it and names
// not in the chain, such as styleSheet, which stays an ordinary member.
class TextFieldAccessors final : public ClipObject::Accessors {
public:
    // Names are compared exactly, including case, so "maxscroll" is known and "maxScroll" is not.
    // When the result is false, `out` has not been written.
    bool get(Machine& vm, ClipObject& object, std::string_view name, Value& out) override {
        DisplayBinding* binding = bindingOf(vm);
        display::EditText* t = binding ? binding->textFieldOf(&object) : nullptr;
        if (!t) return false;
        auto text = [&](const std::string& s) { return Value(vm.newString(s)); };
        if (name == "text")
            out = text(t->text());
        else if (name == "htmlText")
            out = text(t->html() ? t->htmlText() : t->text());
        else if (name == "html")
            out = Value(t->html());
        else if (name == "password")
            out = Value(t->password());
        else if (name == "maxChars")
            out = t->maxChars() ? Value(*t->maxChars()) : Value::null();
        else if (name == "restrict")
            out = t->restrict().empty() ? Value::null() : text(t->restrict());
        else if (name == "type")
            out = Value(vm.intern(t->editable() ? "input" : "dynamic"));
        else if (name == "selectable")
            out = Value(t->selectable());
        else if (name == "border")
            out = Value(t->border());
        else if (name == "borderColor")
            out = Value(rgbOf(t->borderColor()));
        else if (name == "background")
            out = Value(t->background());
        else if (name == "backgroundColor")
            out = Value(rgbOf(t->backgroundColor()));
        else if (name == "textColor")
            out = Value(rgbOf(t->textColor()));
        else if (name == "multiline")
            out = Value(t->multiline());
        else if (name == "wordWrap")
            out = Value(t->wordWrap());
        else if (name == "embedFonts")
            out = Value(t->embedFonts());
        else if (name == "autoSize") {
            // Indexed by the enumerator's numeric value, so the words must follow the order of
            // display::AutoSize. A mode added there needs a word here too, or the index would run
            // past the array.
            const char* names[] = {"none", "left", "center", "right"};
            out = Value(vm.intern(names[int(t->autoSize())]));
        } else if (name == "variable")
            out = t->variableName().empty() ? Value::null() : text(t->variableName());
        else if (name == "length")
            out = Value(t->length());
        else if (name == "textWidth")
            out = Value(t->textWidth());
        else if (name == "textHeight")
            out = Value(t->textHeight());
        else if (name == "scroll")
            out = Value(t->scroll());
        else if (name == "maxscroll")
            out = Value(t->maxScroll());
        else if (name == "bottomScroll")
            out = Value(t->bottomScroll());
        else if (name == "hscroll")
            out = Value(t->hscroll());
        else if (name == "maxhscroll")
            out = Value(t->maxHscroll());
        else if (name == "tabEnabled")
            out = t->tabEnabled() ? Value(*t->tabEnabled()) : Value();
        else if (name == "tabIndex")
            out = t->tabIndex() ? Value(*t->tabIndex()) : Value();
        else
            return false;
        return true;
    }

    // Takes the same names as get. A name added to one chain usually belongs in the other, even if
    // it is read-only, so that both agree on which members are native.
    bool set(Machine& vm, ClipObject& object, std::string_view name, const Value& value) override {
        DisplayBinding* binding = bindingOf(vm);
        display::EditText* t = binding ? binding->textFieldOf(&object) : nullptr;
        if (!t) return false;
        // Keeps the current value when the new one is NaN or infinite: with scroll at 4, assigning
        // "abc" calls setScroll(4).
        auto number = [&](double fallback) {
            double n = vm.toNumber(value);
            return std::isfinite(n) ? n : fallback;
        };
        if (name == "text")
            t->setText(vm.toString(value)->view());
        else if (name == "htmlText") {
            // The field's styleSheet is an ordinary member; its styles apply as the text is read.
            const auto sheet = styleSheetOf(vm, vm.getMember(&object, vm.intern("styleSheet")));
            // Markup is parsed only while html is on; otherwise the tags stay in the text as plain
            // characters. Scripts therefore have to set html and styleSheet before htmlText. The
            // sheet pointer refers to a local that ends with this branch, so it is good for the
            // duration of the call only.
            t->html() ? t->setHtmlText(vm.toString(value)->view(), sheet ? &*sheet : nullptr)
                      : t->setText(vm.toString(value)->view());
        } else if (name == "html")
            t->setHtml(vm.toBoolean(value));
        else if (name == "password")
            t->setPassword(vm.toBoolean(value));
        else if (name == "maxChars") {
            double n = vm.toNumber(value);
            // Written as !(n > 0) so that NaN also lifts the limit, along with null, zero and
            // negative numbers. The cap keeps the cast within int's range, infinity included: 12.7
            // becomes 12 and 5e9 becomes 1000000000.
            t->setMaxChars(value.isNullish() || !(n > 0)
                               ? std::nullopt
                               : std::optional<int>(int(std::min(n, 1e9))));
        } else if (name == "restrict")
            t->setRestrict(value.isNullish() ? std::string() : vm.toStdString(value));
        else if (name == "type") {
            std::string type = vm.toStdString(value);
            // A word other than these two leaves the field's type as it was, unlike autoSize
            // below, where an unknown word switches the mode off.
            if (type == "input" || type == "dynamic") t->setEditable(type == "input");
        } else if (name == "selectable")
            t->setSelectable(vm.toBoolean(value));
        else if (name == "border")
            t->setBorder(vm.toBoolean(value));
        else if (name == "borderColor")
            t->setBorderColor(rgbFrom(vm, value));
        else if (name == "background")
            t->setBackground(vm.toBoolean(value));
        else if (name == "backgroundColor")
            t->setBackgroundColor(rgbFrom(vm, value));
        else if (name == "textColor")
            t->setTextColor(rgbFrom(vm, value));
        else if (name == "multiline")
            t->setMultiline(vm.toBoolean(value));
        else if (name == "wordWrap")
            t->setWordWrap(vm.toBoolean(value));
        else if (name == "embedFonts")
            t->setEmbedFonts(vm.toBoolean(value));
        else if (name == "autoSize") {
            // Starts at None, so a string that matches nothing below ends there. Booleans are
            // handled apart from strings: true means Left and false means None.
            display::AutoSize mode = display::AutoSize::None;
            if (value.isBoolean())
                mode = value.asBoolean() ? display::AutoSize::Left : display::AutoSize::None;
            else {
                std::string s = vm.toStdString(value);
                if (s == "left") mode = display::AutoSize::Left;
                if (s == "center") mode = display::AutoSize::Center;
                if (s == "right") mode = display::AutoSize::Right;
            }
            t->setAutoSize(mode);
        } else if (name == "variable")
            t->setVariableName(value.isNullish() ? std::string() : vm.toStdString(value));
        else if (name == "scroll")
            t->setScroll(int(number(t->scroll())));
        else if (name == "hscroll")
            t->setHscroll(int(number(t->hscroll())));
        else if (name == "tabEnabled")
            t->setTabEnabled(value.isUndefined() ? std::nullopt
                                                 : std::optional<bool>(vm.toBoolean(value)));
        else if (name == "tabIndex") {
            double n = vm.toNumber(value);
            // Undefined converts to NaN, so assigning it clears the index, and get then reports
            // undefined again. Fractions are cut off: 2.9 becomes 2.
            t->setTabIndex(std::isfinite(n) ? std::optional<int>(int(n)) : std::nullopt);
        } else if (name == "length" || name == "textWidth" || name == "textHeight" ||
                   name == "maxscroll" || name == "bottomScroll" || name == "maxhscroll")
            return true; // read-only
        else
            return false;
        // Also reached when a branch refused the value, as with an unknown type. The name still
        // counts as dealt with, so the caller is not told that it is unknown.
        return true;
    }
};

} // namespace

Value textFormatObject(Machine& vm, const display::TextFormat& format) {
    return formatObject(vm, format);
}

ClipObject::Accessors* textFieldAccessors() {
    // One instance serves all text fields, which works because the machine and the object arrive
    // with each call. It is a function-local static, so callers must not delete it. State for a
    // single field does not belong in it.
    static TextFieldAccessors accessors; // stateless
    return &accessors;
}

// Has to run before installStyleSheetClass, which looks up the global TextField and attaches
// StyleSheet to it. If TextField were not there yet, the style sheet class would be left
// unattached without any error.
void installTextFieldClass(Machine& vm) {
    Builtins& b = vm.builtins();
    b.textFieldProto = vm.newObject();
    // The constructor does nothing, so `new TextField()` in a script creates no field on the
    // display.
    builtins::defineClass(vm, "TextField", b.textFieldProto,
                          [](Machine&, const CallInfo&) { return Value(); });
    Object* p = b.textFieldProto;
    vm.defineMethod(p, "getTextFormat", getTextFormat);
    vm.defineMethod(p, "getNewTextFormat", getNewTextFormat);
    vm.defineMethod(p, "setTextFormat", setTextFormat);
    vm.defineMethod(p, "setNewTextFormat", setNewTextFormat);
    vm.defineMethod(p, "replaceSel", replaceSel);
    vm.defineMethod(p, "removeTextField", removeTextField);
    // Holds just the shared method; the data members are defined on each instance by
    // textFormatConstruct or formatObject. The latter finds this prototype through the global
    // TextFormat, so the formats it returns have getTextExtent too.
    Object* formatProto = vm.newObject();
    vm.defineMethod(formatProto, "getTextExtent", getTextExtent);
    builtins::defineClass(vm, "TextFormat", formatProto, textFormatConstruct);
}

} // namespace avm1
