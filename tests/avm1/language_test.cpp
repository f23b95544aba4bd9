// The language core, script by script: each case is source and the trace it must print.
#include "engine/avm1/value.h"
#include "script_runner.h"
#include "swf/action_assembler.h"

#include <limits>

namespace avm1::test {
namespace {

// One row of a script table. Rows are filled by position, so the order of the three fields matters
// to each table below.
struct ScriptCase {
    // Shown when the row fails; it plays no part in the run.
    const char* name;
    const char* source;
    // A bar may also be text the script printed itself: in "ascii reads" the final "hel|llo wo|,
    // hel" is a single trace call that joins its three results with '|'.
    const char* trace; // lines joined with "|"
};

// Runs each row through joinedTraceOf under one file version and compares the whole trace at once.
// Version 7 is the default, so a table that depends on older rules has to pass its version. The
// check is an EXPECT, so a failing row is reported by name and the rows after it still run.
void runTable(const std::vector<ScriptCase>& cases, int version = 7) {
    for (const ScriptCase& c : cases)
        EXPECT_EQ(joinedTraceOf(c.source, version), c.trace) << c.name;
}

TEST(Avm1Language, NumberPrinting) {
    runTable({
        {"fractions", "trace(0.1 + 0.2); trace(1/3); trace(-2/3);",
         "0.3|0.333333333333333|-0.666666666666667"},
        {"integers", "trace(123456789012345); trace(1e15); trace(-1e16);",
         "123456789012345|1e+15|-1e+16"},
        {"small", "trace(0.0001); trace(0.00001); trace(1.5e-7);", "0.0001|0.00001|1.5e-7"},
        {"specials", "trace(0/0); trace(1/0); trace(-1/0); trace(-0);", "NaN|Infinity|-Infinity|0"},
        {"rounding", "trace(2/3*3); trace(1e21 + 1); trace(4.35*100);", "2|1e+21|435"},
    });
}

// The string methods index by character, whether a text is all ASCII or holds longer UTF-8
// sequences, and whichever kind the needle or separator is.
TEST(Avm1Language, StringMethodsIndexByCharacter) {
    // The non-ASCII text has 14 characters but takes 19 bytes in UTF-8, so an index counted in
    // bytes would miss from the second character on. Negative positions count from the end:
    // substr(-5, 3) on the 18 characters of the ASCII text starts at 13 and gives "hel".
    // substring(8, 2) swaps its ends and gives characters 2 to 7. A doubled backslash leaves the
    // escape to the script's compiler, while a single one in the expected text is handled by the
    // C++ compiler.
    runTable({
        {"ascii reads",
         "var s = 'hello world, hello'; trace(s.length); trace(s.charAt(4) + s.charCodeAt(6));"
         "trace(s.indexOf('hello', 1) + ' ' + s.lastIndexOf('o') + ' ' + s.lastIndexOf('o', 10)"
         " + ' ' + s.indexOf('z'));"
         "trace(s.substr(-5, 3) + '|' + s.substring(8, 2) + '|' + s.slice(-7, -2));",
         "18|o119|13 17 7 -1|hel|llo wo|, hel"},
        {"non-ascii reads",
         "var s = 'h\\u00e9llo w\\u00f6rld \\u20ac\\u00e9'; trace(s.length);"
         "trace(s.charAt(1) + s.charCodeAt(7) + ' ' + s.charCodeAt(12));"
         "trace(s.indexOf('\\u00e9', 2) + ' ' + s.lastIndexOf('l') + ' ' + s.indexOf('rld'));"
         "trace(s.substr(7, 4) + '|' + s.substring(13, 1) + '|' + s.slice(-2));",
         "14|\u00e9246 8364|13 9 8|\u00f6rld|\u00e9llo w\u00f6rld \u20ac|\u20ac\u00e9"},
        {"split either way",
         "var a = 'a,b\\u00e9,,c'.split(','); trace(a.length + ' ' + a[1] + ' ' + a[2].length);"
         "var b = 'x\\u00e9y'.split(''); trace(b.length + b[1]);"
         "trace('p-q-r-s'.split('-', 2).join('+'));",
         "4 b\u00e9 0|3\u00e9|p+q"},
        {"a needle of the other kind",
         "trace('abc'.indexOf('\\u00e9') + ' ' + 'a\\u00e9c'.indexOf('c') + ' ' +"
         " 'a\\u00e9c\\u00e9'.lastIndexOf('\\u00e9'));",
         "-1 2 3"},
        {"case of ascii letters", "trace('MiXed 12'.toUpperCase() + 'MiXed'.toLowerCase());",
         "MIXED 12mixed"},
    });
}

// Values at the edges of the printing rule: where fixed notation gives way to exponent form,
// rounding that carries into a new exponent, the extremes of the double range, and values whose
// scaling by inexact powers of ten moves the last digit.
TEST(Avm1Language, NumberPrintingEdges) {
    // These values go straight to numberToString, so the result does not depend on how a script's
    // number literals are parsed.
    struct Case {
        double value;
        // The exact text expected; it also names the row when the check fails.
        const char* text;
    };
    // The choice between fixed and exponent form is made after rounding to 15 digits:
    // 9.999999999999999e-6 first becomes 1e-5 and so prints as 0.00001, while 1e-6 is already too
    // small for fixed form. Some rows pin digits that a correctly rounded conversion would not
    // give; for 1e300 that would be 1e+300, not 9.99999999999999e+299. Replacing the algorithm
    // with a library formatter would therefore break them.
    const Case cases[] = {
        {1e-5, "0.00001"},
        {-1e-5, "-0.00001"},
        {0.00001234, "0.00001234"},
        {9.999999999999999e-6, "0.00001"}, // rounds up into the fixed range
        {1e-6, "1e-6"},
        {1e14, "100000000000000"},
        {999999999999999.0, "999999999999999"},
        {999999999999999.9, "1e+15"}, // rounds up out of the fixed range
        {1e15, "1e+15"},
        {123456789012345.6, "123456789012346"},
        {1e21, "1e+21"},
        {1e23, "1e+23"},
        {1e300, "9.99999999999999e+299"}, // the scaled value lands just under 1
        {1e-300, "1e-300"},
        {1.7976931348623157e308, "1.79769313486231e+308"},
        {-1.7976931348623157e308, "-1.79769313486231e+308"},
        {2.2250738585072014e-308, "2.2250738585072e-308"},  // smallest normal
        {4.9406564584124654e-324, "4.94065645841247e-324"}, // smallest subnormal
        {1e-323, "9.88131291682494e-324"},
        {6.741241455078125, "6.74124145507813"},   // an exact half rounds up
        {-331.3890380859375, "-331.389038085937"}, // below the half once scaled
        {-0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberToString(c.value), c.text) << c.text;
}

// Undefined converts differently by file version: to NaN and "undefined" in version 7, to 0 and an
// empty string in version 6. Tracing undefined directly prints "undefined" in both.
TEST(Avm1Language, ConversionsFollowTheVersion) {
    const char* script = "var u; trace(u); trace(u + 1); trace(Number(u)); trace('' + u + '|');";
    EXPECT_EQ(joinedTraceOf(script, 7), "undefined|NaN|NaN|undefined|");
    // The last trace call prints just '|', because undefined adds nothing to the string; the bar
    // before it is the separator between lines, hence the two in a row.
    EXPECT_EQ(joinedTraceOf(script, 6), "undefined|1|0||");
    // These conversions run under version 7. An object with both methods answers + through
    // valueOf, even next to a string, so o + '' is "5", while String(o) asks toString and gives
    // "five". Shift counts use their low five bits, so 1 << 33 is 1 << 1, and >>> reads its
    // operand as unsigned, which turns -1 into 4294967295. A string with trailing letters is NaN
    // as a whole, not the number it starts with.
    runTable({
        {"strings to numbers",
         "trace(Number(' 12 ')); trace(Number('0x1A')); trace(Number('1e3')); "
         "trace(Number('12abc'));",
         "12|26|1000|NaN"},
        {"booleans", "trace(Number(true)); trace(String(false)); trace(true + 1);", "1|false|2"},
        {"objects",
         "var o = {valueOf: function() { return 5; }, toString: function() { return 'five'; }};"
         "trace(o * 2); trace(o + ''); trace(String(o));",
         "10|5|five"},
        {"integer ops",
         "trace(7 >>> 1); trace(-7 >> 1); trace(-1 >>> 0); trace(1 << 33); trace(5.9 | 0);",
         "3|-4|4294967295|2|5"},
        {"modulo", "trace(7 % 3); trace(-7 % 3); trace(5.5 % 2); trace(1 % 0);", "1|-1|1.5|NaN"},
    });
}

TEST(Avm1Language, EqualityAndComparison) {
    // Two strings compare character by character, so '10' < '9' is true, but one number makes the
    // comparison numeric, so 10 < '9' is false. A comparison with NaN answers undefined rather
    // than false. Objects equal only themselves, yet against a string the object is converted
    // first, which is why a matches '[object Object]'.
    runTable({
        {"loose",
         "trace(1 == '1'); trace(null == undefined); trace(0 == false); trace(NaN == NaN);",
         "true|true|true|false"},
        {"strict", "trace(1 === '1'); trace(null === undefined); trace('a' === 'a');",
         "false|false|true"},
        {"objects",
         "var a = {}; var b = a; trace(a == b); trace(a == {}); trace(a == '[object Object]');",
         "true|false|true"},
        {"relational", "trace('b' > 'a'); trace('10' < '9'); trace(10 < '9'); trace(1 < NaN);",
         "true|true|false|undefined"},
    });
}

// Remainders and 32-bit conversions: whole numbers, fractions, signs of zero, the edges of the
// 32-bit range, and what no integer can hold.
TEST(Avm1Language, RemaindersAndBitConversions) {
    // A remainder takes the sign of the dividend, even when it is zero. Since -0 prints as 0, the
    // rows divide 1 by the result to make the sign visible. 9007199254740993 is 2^53 + 1, which a
    // double cannot hold; it becomes 2^53 and leaves 0, while 2^52 + 1 is exact and leaves 1.
    // Conversion to 32 bits drops the fraction first and then wraps, so 2147483647.9 stays at the
    // maximum, 2147483648 turns negative and 4294967297 becomes 1.
    runTable({
        {"remainder signs", "trace(5 % -3); trace(-5 % 3); trace(1 / (-4 % 2)); trace(1 / (4 % -2));",
         "2|-2|-Infinity|Infinity"},
        {"remainder of fractions and large numbers",
         "trace(5.5 % 2); trace(-5.5 % 2); trace(1e300 % 7 == 1e300 % 7); trace(9007199254740993 % 2);"
         "trace(4503599627370497 % 2);",
         "1.5|-1.5|true|0|1"},
        {"remainder without a number", "trace(7 % 0); trace(Infinity % 2); trace(5 % Infinity);",
         "NaN|NaN|5"},
        {"32-bit edges",
         "trace(2147483647.9 | 0); trace(-2147483648.5 | 0); trace(2147483648 | 0);"
         "trace(4294967297 | 0); trace(-0.5 | 0); trace(NaN | 0); trace(-Infinity | 0);",
         "2147483647|-2147483648|-2147483648|1|0|0|0"},
    });
}

TEST(Avm1Language, FunctionsClosuresAndScope) {
    // In the closures row each function adds its own k every round, so the counts go 1 2 3, then 2
    // 4 6, then 3 6 9. The variable g changes only after a round's three calls, which gives the
    // letters a, b and c. In the array row, storing at index 100000 makes the length 100001, so
    // a[0](1) returns 100002. Calling an element that is not a function gives undefined and the
    // script goes on.
    runTable({
        {"closure counter",
         "function counter() { var n = 0; return function() { n++; return n; }; }"
         "var c = counter(); c(); c(); trace(c()); var d = counter(); trace(d());",
         "3|1"},
        // One function's closures, called in turn: the same names go through a different
        // call's locals each time, and past them to a variable that changes between rounds.
        {"closures of one function called in turn",
         "var g = 'a'; function make(k) { var n = 0; return function() { n += k; return n + g; }; }"
         "var fs = [make(1), make(2), make(3)]; var out = [];"
         "for (var r = 0; r < 3; r++) { for (var i = 0; i < 3; i++) out.push(fs[i]());"
         "g = String.fromCharCode(98 + r); }"
         "trace(out.join(' '));",
         "1a 2a 3a 2b 4b 6b 3c 6c 9c"},
        {"recursion", "function f(n) { return n <= 1 ? 1 : n * f(n - 1); } trace(f(10));",
         "3628800"},
        {"arguments",
         "function f() { return arguments.length + ':' + arguments[1]; } trace(f(1, 'b', 3));",
         "3:b"},
        {"call and apply",
         "function f(a, b) { return this.k + a + b; } var o = {k: 'k'};"
         "trace(f.call(o, 1, 2)); trace(f.apply(o, [3, 4]));",
         "k12|k34"},
        {"locals stay local",
         "var x = 'outer'; function f() { var x = 'inner'; return x; } trace(f()); trace(x);",
         "inner|outer"},
        {"undeclared goes to the timeline", "function f() { y = 5; } f(); trace(y);", "5"},
        {"with", "var o = {a: 1}; with (o) { a = 2; } trace(o.a);", "2"},
        // An element called as a method runs with the array as `this`, whether it is stored
        // in the dense run, far out, or missing and found on the prototype.
        {"array elements as methods",
         "var a = [function(x) { return this.length + x; }];"
         "a[100000] = function() { return 'sparse ' + this.length; };"
         "Array.prototype[2] = function() { return 'proto'; };"
         "var b = [function() { return 'one'; }, 'not a function'];"
         "trace(a[0](1) + ' ' + a[100000]() + ' ' + a[2]() + ' ' + b[0]() + ' ' + b[1]());",
         "100002 sparse 100001 proto one undefined"},
        // A call's locals object answers `__proto__` like any object, even when the function
        // keeps everything else in registers.
        {"__proto__ of a call's locals",
         "function f() { var o = {secret: 42}; __proto__ = o; return secret; }"
         "function g() { return __proto__; } var secret = 'outer';"
         "trace(f()); trace(g()); trace(secret);",
         "42|null|outer"},
    });
}

TEST(Avm1Language, ObjectsPrototypesAndClasses) {
    // Building a prototype with new runs the constructor, and that shows in the trace. In the
    // three-level row the first "A" comes from making B.prototype, the following "A|B" from making
    // C.prototype, and only "A|B|C" from new C(). These scripts set __constructor__ by hand beside
    // the prototype they replace. In the inheritance row B(3) passes 6 to A, so name() gives
    // "BA6". A second delete of the same member returns false because nothing is left to remove.
    runTable({
        {"prototype chain",
         "function A() { this.x = 1; } A.prototype.hello = function() { return 'hi ' + this.x; };"
         "var a = new A(); trace(a.hello()); trace(a instanceof A); trace(a.__proto__ == "
         "A.prototype);",
         "hi 1|true|true"},
        {"inheritance and super",
         "function A(v) { this.v = v; } A.prototype.name = function() { return 'A' + this.v; };"
         "function B(v) { super(v * 2); } B.prototype = new A();"
         "B.prototype.__constructor__ = A;"
         "B.prototype.name = function() { return 'B' + super.name(); };"
         "var b = new B(3); trace(b.name()); trace(b instanceof A);",
         "BA6|true"},
        {"three levels of super",
         "function A() { trace('A'); } A.prototype.who = function() { return 'a'; };"
         "function B() { super(); trace('B'); } B.prototype = new A(); B.prototype.__constructor__ "
         "= A;"
         "B.prototype.who = function() { return 'b' + super.who(); };"
         "function C() { super(); trace('C'); } C.prototype = new B(); C.prototype.__constructor__ "
         "= B;"
         "C.prototype.who = function() { return 'c' + super.who(); };"
         "var c = new C(); trace(c.who());",
         "A|A|B|A|B|C|cba"},
        // super goes above the prototype that holds the running method, not above this's own:
        // a class that inherits a method unchanged must not run it twice.
        {"super from an inherited method",
         "function A() {} A.prototype.f = function() { trace('A.f'); };"
         "function B() {} B.prototype.__proto__ = A.prototype;"
         "B.prototype.f = function() { trace('B.f'); super.f(); };"
         "function C() {} C.prototype.__proto__ = B.prototype;"
         "function D() {} D.prototype.__proto__ = C.prototype;"
         "D.prototype.f = function() { trace('D.f'); super.f(); };"
         "new C().f(); trace('-'); new D().f();",
         "B.f|A.f|-|D.f|B.f|A.f"},
        {"hasOwnProperty",
         "var o = {a: 1}; trace(o.hasOwnProperty('a')); trace(o.hasOwnProperty('toString'));",
         "true|false"},
        {"delete", "var o = {a: 1}; trace(delete o.a); trace(o.a); trace(delete o.a);",
         "true|undefined|false"},
        {"typeof",
         "trace(typeof 1); trace(typeof 'a'); trace(typeof {}); trace(typeof function() {});"
         "trace(typeof null); trace(typeof undefined); trace(typeof true);",
         "number|string|object|function|null|undefined|boolean"},
    });
}

TEST(Avm1Language, PropertyAttributesGettersAndWatchers) {
    // Assigning to a property with a setter runs the setter: o.p = 4 stores 4 and the getter then
    // returns 40. With null as the setter the write is dropped without an error. A getter found on
    // the prototype runs with the instance as `this`. What a watcher returns is the value stored,
    // so writing 5 leaves 10, and after unwatch the 3 is stored as given. With flags 1 | 4, member
    // a ignores the write of 9 and is left out of for-in.
    runTable({
        {"addProperty",
         "var o = {}; var store = 1;"
         "o.addProperty('p', function() { return store * 10; }, function(v) { store = v; });"
         "o.p = 4; trace(o.p); trace(store);",
         "40|4"},
        {"read-only addProperty",
         "var o = {}; o.addProperty('p', function() { return 7; }, null); o.p = 1; trace(o.p);",
         "7"},
        {"inherited getter",
         "function C() {} C.prototype.addProperty('q', function() { return this.k; }, null);"
         "var c = new C(); c.k = 'mine'; trace(c.q);",
         "mine"},
        {"watch",
         "var o = {v: 1}; o.watch('v', function(name, was, now) { trace(name + ':' + was + '>' + "
         "now); return now * 2; });"
         "o.v = 5; trace(o.v); o.unwatch('v'); o.v = 3; trace(o.v);",
         "v:1>5|10|3"},
        {"ASSetPropFlags hides and protects",
         "var o = {a: 1, b: 2}; ASSetPropFlags(o, 'a', 1 | 4);"
         "o.a = 9; trace(o.a); var names = ''; for (var k in o) names += k; trace(names);",
         "1|b"},
        {"for-in order is newest first",
         "var o = {}; o.x = 1; o.y = 2; o.z = 3; var s = ''; for (var k in o) s += k; trace(s);",
         "zyx"},
    });
}

TEST(Avm1Language, Exceptions) {
    // A finally block runs before the caller sees the returned value, so "finally" comes ahead of
    // 1. It also runs when there is no catch beside it, after which the exception continues to the
    // outer handler. An uncaught throw ends the block and adds no line of its own to the trace.
    runTable({
        {"catch", "try { throw 'boom'; } catch (e) { trace('caught ' + e); }", "caught boom"},
        {"finally after return",
         "function f() { try { return 1; } finally { trace('finally'); } } trace(f());",
         "finally|1"},
        {"through calls",
         "function g() { throw new Error('deep'); } try { g(); } catch (e) { trace(e.message); }",
         "deep"},
        {"uncaught stops the block", "trace('a'); throw 'x'; trace('b');", "a"},
        {"rethrow",
         "try { try { throw 1; } finally { trace('inner'); } } catch (e) { trace('outer ' + e); }",
         "inner|outer 1"},
    });
}

// Under version 7 Abc and abc are two variables, and o.key does not find o.Key. Under version 6
// each pair is one name, so the second assignment overwrites the first and the member is found.
TEST(Avm1Language, CaseSensitivityFollowsTheVersion) {
    const char* script = "var Abc = 1; abc = 2; trace(Abc); var o = {}; o.Key = 'k'; trace(o.key);";
    EXPECT_EQ(joinedTraceOf(script, 7), "1|undefined");
    EXPECT_EQ(joinedTraceOf(script, 6), "2|k");
}

// The clip properties of the root clip: member names ignore case whatever the version, read-only
// ones keep their value, and GetProperty takes any number up to the last property.
TEST(Avm1Language, ClipPropertiesByNameAndNumber) {
    // Kept in a variable because the same rows must hold under both versions. In the read-only row
    // both mouse coordinates are 0 here, so a write that got through would show up as a sum other
    // than 0.
    const std::vector<ScriptCase> cases = {
        {"names ignore case", "this._X = 5; trace(this._x); trace(getProperty(this, _x));", "5|5"},
        {"by number", "setProperty(this, _alpha, 40); trace(this._ALPHA);", "40"},
        {"read-only", "this._xmouse = 7; this._Ymouse = 8; trace(_xmouse + _ymouse);", "0"},
    };
    runTable(cases, 6);
    // Version 7 is the telling run: ordinary names are case-sensitive there, and clip properties
    // must still match in any case.
    runTable(cases, 7);

    // Assembled directly so that GetProperty receives fractional and out-of-range numbers exactly
    // as given.
    swf::ActionAssembler a;
    a.push({swf::PushValue::ofString("_x"), swf::PushValue::ofInteger(12)})
        .action(swf::ActionCode::SetVariable);
    // The range is checked on the number as pushed, before its fraction is dropped. 0.5 reads
    // property 0, the _x just set to 12, and 20.5 and 21.0 are still in range. 21.5 and -0.5 give
    // undefined, although cutting them first would have made them the valid 21 and 0.
    for (double number : {0.5, 20.5, 21.0, 21.5, -0.5})
        a.push({swf::PushValue::ofString(""), swf::PushValue::ofDouble(number)})
            .action(swf::ActionCode::GetProperty)
            .action(swf::ActionCode::Trace);
    auto bytes = a.finish();
    // Must stop the test on failure, since the next statement dereferences the result.
    ASSERT_TRUE(bytes.ok()) << bytes.error().describe();
    EXPECT_EQ(runActionBlock(*bytes).trace,
              (std::vector<std::string>{"12", "0", "0", "undefined", "undefined"}));
}

// Idioms of real libraries: error classes, proxies, clips in text.
TEST(Avm1Language, ErrorSubclassesTakeTheirMessageThroughSuper) {
    // The subclass only forwards its argument, so a correct message shows that super ran the Error
    // constructor on the new object. Converting the error to text gives its message. In the last
    // line no argument is passed, and the message falls back to "Error" instead of undefined.
    EXPECT_EQ(joinedTraceOfSources({{"lib/TestError.as", R"as(
class lib.TestError extends Error {
    function TestError(message:String) { super(message); this.name = "TestError"; }
}
)as"},
                                    {"main.as", R"as(
var e = new lib.TestError("went wrong");
trace(e.message); trace(e); trace(e instanceof Error);
try { throw new lib.TestError("thrown"); } catch (caught) { trace(caught.name + ": " + caught.message); }
trace(new lib.TestError().message);
)as"}}),
              "went wrong|went wrong|true|TestError: thrown|Error");
}

// Statics are not inherited at run time: a static named through a subclass is the declaring
// class's, for reading, writing, calling, ++ and delete alike.
TEST(Avm1Language, StaticsNamedThroughASubclassAreTheDeclaringClasss) {
    // Writing Sub.count = 5 and then incrementing must leave 6 when read through either class. Had
    // the write created a separate member on Sub, lib.Base.count would still be 0. The last line
    // reads registerClass, which neither class declares as a static, and expects the same value
    // through Sub as through Object.
    EXPECT_EQ(joinedTraceOfSources({{"lib/Base.as", R"as(
class lib.Base {
    static var TOP:Number = 1;
    static var count:Number = 0;
    static function make():String { return "made by Base"; }
}
)as"},
                                    {"lib/Sub.as", R"as(
class lib.Sub extends lib.Base {
    static var own:String = "own";
}
)as"},
                                    {"main.as", R"as(
import lib.Sub;
trace(Sub.TOP + " " + lib.Sub.TOP + " " + Sub.own + " " + Sub.make());
Sub.count = 5; Sub.count++;
trace(lib.Base.count + " " + Sub.count);
trace(Sub.registerClass == Object.registerClass);
)as"}}),
              "1 1 own made by Base|6 6|true");
}

TEST(Avm1Language, ResolveAnswersForMissingMembers) {
    // __resolve gets the missing member's name, and what it returns becomes the value of the read.
    // For a call, that value is then called with the original arguments, so q.greet('!') gives
    // "greet!". A member that exists but holds undefined counts as present and does not reach the
    // resolver. A __resolve that is not a function is ignored, and the read gives undefined.
    runTable({
        {"reads and calls",
         "var p = {known: 1}; p.__resolve = function(name) { return 'resolved ' + name; };"
         "trace(p.known); trace(p.missing); trace(p['also' + 'missing']);"
         "var q = {}; q.__resolve = function(name) { return function(a) { return name + a; }; };"
         "trace(q.greet('!'));",
         "1|resolved missing|resolved alsomissing|greet!"},
        {"inherited, not for members that exist",
         "var base = {}; base.__resolve = function(n) { return 'from base ' + n; };"
         "var child = {}; child.__proto__ = base; child.present = undefined;"
         "trace(child.absent); trace(child.present);",
         "from base absent|undefined"},
        {"no resolver", "var o = {}; trace(o.absent); o.__resolve = 5; trace(o.absent);",
         "undefined|undefined"},
    });
}

TEST(Avm1Language, ClipsConvertToTheirPath) {
    // The root clip turns into "_level0" on either side of a +, through String() and when traced
    // directly. A toString set on the clip itself takes precedence over the path.
    runTable({
        {"root", "trace('x' + this); trace(String(this)); trace(this + 'y'); trace(this);",
         "x_level0|_level0|_level0y|_level0"},
        {"own toString still wins",
         "this.toString = function() { return 'mine'; }; trace('x' + this);", "xmine"},
    });
}

} // namespace
} // namespace avm1::test
