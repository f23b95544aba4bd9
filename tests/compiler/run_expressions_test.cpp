// Source in, trace out: expressions and operators, run on the script machine.

#include "tests/compiler/script_runner.h"

#include <gtest/gtest.h>

namespace {

// Pairs a one-line script with the trace it must produce, and checks each pair by compiling and
// running the script at top level. The pairs are grouped by kind of operator or expression, and
// one parameterised test serves all the groups. A script with several trace calls expects their
// lines joined by "\n". Each pair gets its own run, so variables set by one script do not reach
// the next.
struct Case {
    const char* source;
    const char* trace;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// With it a failure names the script instead of dumping the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.source;
}

class CompilerExpressions : public testing::TestWithParam<Case> {};

// A script that does not compile yields "error: " and the message as its trace, so it fails this
// comparison with the reason visible.
TEST_P(CompilerExpressions, TracesExpectedOutput) {
    EXPECT_EQ(compiler_test::runScript(GetParam().source), GetParam().trace);
}

// Binary + adds numbers but joins once either side is a string, working from the left: 1 + 2 + 'a'
// is "3a", 'a' + 1 + 2 is "a12". Unary + makes '3' a number, hence 4. The remainder takes the sign
// of the dividend. The hex sum is 31 + 255.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, CompilerExpressions,
    testing::Values(Case{"trace(1 + 2 * 3 - 4 / 2);", "5"},
                    Case{"trace(10 - 4 - 3);", "3"}, // left associative
                    Case{"trace(2 * (3 + 4));", "14"},
                    Case{"trace(7 % 3); trace(-7 % 3);", "1\n-1"},
                    Case{"trace(1 / 0); trace(-1 / 0);", "Infinity\n-Infinity"},
                    Case{"var x = 5; trace(-x); trace(+'3' + 1);", "-5\n4"},
                    Case{"trace('a' + 1 + 2); trace(1 + 2 + 'a');", "a12\n3a"},
                    Case{"trace(0x1F + 0xff); trace(1.5e3); trace(.25); trace(2E-2);",
                         "286\n1500\n0.25\n0.02"}));

// >> keeps the sign, while >>> treats -16 as 0xFFFFFFF0 and leaves its top four bits, 15. The last
// case pins precedence: + binds tighter than <<, and == tighter than &, so 5 & 3 == 3 is 5 & true,
// which is 1.
INSTANTIATE_TEST_SUITE_P(
    Bitwise, CompilerExpressions,
    testing::Values(Case{"trace(6 & 3); trace(6 | 3); trace(6 ^ 3); trace(~5);", "2\n7\n5\n-6"},
                    Case{"trace(1 << 4); trace(-16 >> 2); trace(-16 >>> 28);", "16\n-4\n15"},
                    Case{"trace(1 + 2 << 1); trace(5 & 3 == 3);", "6\n1"}));

// == converts between types and === does not, which is why '1' and undefined each appear with
// both. Strings compare character by character.
INSTANTIATE_TEST_SUITE_P(
    Comparison, CompilerExpressions,
    testing::Values(Case{"trace(1 < 2); trace(2 <= 2); trace(3 > 4); trace(3 >= 4);",
                         "true\ntrue\nfalse\nfalse"},
                    Case{"trace(1 == '1'); trace(1 === '1'); trace(1 != 2); trace(1 !== 1);",
                         "true\nfalse\ntrue\nfalse"},
                    Case{"trace(null == undefined); trace(null === undefined);", "true\nfalse"},
                    Case{"trace('b' > 'a'); trace('abc' < 'abd');", "true\ntrue"},
                    Case{"var a = []; trace(a instanceof Array); trace(a instanceof String);",
                         "true\nfalse"}));

// || and && yield one of their operands, not a boolean. n stays 0 only if f is never called, which
// proves the short circuit. The chained conditional groups to the right: with a = 3 the first test
// fails and the second gives 2.
INSTANTIATE_TEST_SUITE_P(
    Logical, CompilerExpressions,
    testing::Values(Case{"trace(0 || 'x'); trace('y' || 'x'); trace(0 && 'x'); trace(1 && 'x');",
                         "x\ny\n0\nx"},
                    Case{"var n = 0; function f() { n++; return true; } false && f(); true || f(); "
                         "trace(n);",
                         "0"},
                    Case{"trace(!0); trace(!'a'); trace(!!null);", "true\nfalse\nfalse"},
                    Case{"var a = 3; trace(a > 2 ? 'big' : 'small'); trace(a > 5 ? 1 : a > 2 ? 2 : "
                         "3);",
                         "big\n2"},
                    Case{"var x = (1, 2, 3); trace(x);", "3"}));

// typeof null is "null" here, unlike in JavaScript. delete is tried on a dotted member, a
// bracketed member and a bare variable, and b must survive the removal of a.
INSTANTIATE_TEST_SUITE_P(
    Unary, CompilerExpressions,
    testing::Values(Case{"trace(typeof 1); trace(typeof 'a'); trace(typeof undefined); "
                         "trace(typeof null); trace(typeof {}); trace(typeof function(){}); "
                         "trace(typeof(true));",
                         "number\nstring\nundefined\nnull\nobject\nfunction\nboolean"},
                    Case{"trace(void 5);", "undefined"},
                    Case{"var o = {a: 1, b: 2}; trace(delete o.a); trace(o.a); trace(o.b); "
                         "delete o['b']; trace(o.b);",
                         "true\nundefined\n2\nundefined"},
                    Case{"g = 1; delete g; trace(g);", "undefined"}));

// The long chains step through 15, 12, 24, 6, 2 and through 8, 9, 1, 3, 1. In a[i++] += 10 the
// index must be evaluated once although the element is both read and written: a second evaluation
// would leave i at 2.
INSTANTIATE_TEST_SUITE_P(
    Assignment, CompilerExpressions,
    testing::Values(
        Case{"var a; var b; a = b = 4; trace(a + b);", "8"},
        Case{"var x = 10; x += 5; x -= 3; x *= 2; x /= 4; x %= 4; trace(x);", "2"},
        Case{"var x = 1; x <<= 3; x |= 1; x &= 7; x ^= 2; x >>= 1; trace(x);", "1"},
        Case{"var x = -8; x >>>= 28; trace(x);", "15"},
        Case{"var s = 'a'; s += 'b'; trace(s);", "ab"},
        Case{"var o = {v: 1}; o.v += 2; o['v'] *= 3; trace(o.v); trace(o.v = 7);", "9\n7"},
        Case{"var a = [1, 2]; var i = 0; a[i++] += 10; trace(a); trace(i);", "11,2\n1"},
        Case{"function f() { var a = 1; var b = (a += 2); return a * b; } trace(f());", "9"}));

// The postfix form yields the old value already converted to a number, so '4' gives the number 4
// and leaves 5 behind. This is checked for a function local and for a top-level variable. In the
// array case a separator other than a comma would also fail.
INSTANTIATE_TEST_SUITE_P(
    IncrementDecrement, CompilerExpressions,
    testing::Values(Case{"var i = 5; trace(i++); trace(i); trace(++i); trace(i--); trace(--i);",
                         "5\n6\n7\n7\n5"},
                    Case{"var o = {n: 1}; trace(o.n++); trace(++o.n); o.n--; trace(o.n);",
                         "1\n3\n2"},
                    Case{"var a = [0, 0]; a[1]++; ++a[1]; trace(a);", "0,2"},
                    Case{"function f() { var i = '4'; var j = i++; return typeof j + ' ' + j + "
                         "' ' + i; } trace(f());",
                         "number 4 5"},
                    Case{"var s = '9'; var t = s++; trace(typeof t); trace(s);", "number\n10"}));

INSTANTIATE_TEST_SUITE_P(
    Literals, CompilerExpressions,
    testing::Values(Case{R"(trace("tab\there"); trace('q\'s'); trace("back\\slash");)",
                         "tab\there\nq's\nback\\slash"},
                    Case{R"(trace("\x41\u0042\103"); trace("a\nb");)", "ABC\na\nb"},
                    Case{R"(trace("caf\u00e9".length);)", "4"},
                    Case{"var a = [1, 'two', [3]]; trace(a.length); trace(a[2][0]);", "3\n3"},
                    Case{"var o = {name: 'n', 'quoted key': 2, 3: 'three'}; trace(o.name); "
                         "trace(o['quoted key']); trace(o[3]);",
                         "n\n2\nthree"},
                    Case{"trace([].length); trace({}.x);", "0\nundefined"},
                    Case{"trace(newline == '\\n');", "true"}));

// A bracketed call must bind this just as a dotted one does: o['f'](1) is 10 + 1. In new ns.K(2,
// 3).s the arguments belong to the constructor and the member is read from the new object. The
// leading '' in order() makes the digits join, so swapped arguments would show.
INSTANTIATE_TEST_SUITE_P(
    MembersAndCalls, CompilerExpressions,
    testing::Values(Case{"var o = {f: function(x) { return this.k + x; }, k: 10}; trace(o.f(5)); "
                         "trace(o['f'](1));",
                         "15\n11"},
                    Case{"var s = 'hello'; trace(s.toUpperCase()); trace(s.charAt(1));",
                         "HELLO\ne"},
                    Case{"function C(v) { this.v = v; } C.prototype.get = function() { return "
                         "this.v; }; var c = new C(4); trace(c.get()); trace(c instanceof C);",
                         "4\ntrue"},
                    Case{"var ns = {}; ns.K = function(a, b) { this.s = a + b; }; trace(new "
                         "ns.K(2, 3).s);",
                         "5"},
                    Case{"var a = new Array(1, 2, 3); trace(a.join('-'));", "1-2-3"},
                    Case{"var f = function() { return function(x) { return x * 2; }; }; "
                         "trace(f()(21));",
                         "42"},
                    Case{"function order(a, b, c) { return '' + a + b + c; } trace(order(1, 2, "
                         "3));",
                         "123"}));

// int drops the fraction towards zero, so -7.9 becomes -7. substring and mbsubstring count from 1
// and take a length: 2, 3 of 'hello' is "ell". random and getTimer vary between runs, so only
// their range or type is checked.
INSTANTIATE_TEST_SUITE_P(
    Builtins, CompilerExpressions,
    testing::Values(Case{"trace(int(7.9)); trace(int(-7.9));", "7\n-7"},
                    Case{"trace(chr(72) + chr(105)); trace(ord('A'));", "Hi\n65"},
                    Case{"trace(length('hello')); trace(substring('hello', 2, 3));", "5\nell"},
                    Case{"trace(mbchr(65)); trace(mbord('B')); trace(mblength('abc'));",
                         "A\n66\n3"},
                    Case{"trace(mbsubstring('abcdef', 3, 2));", "cd"},
                    Case{"var r = random(3); trace(r >= 0 && r < 3 && r == int(r));", "true"},
                    Case{"trace(typeof getTimer());", "number"},
                    Case{"var name1 = 'v'; trace(eval('name' + 1)); set('dyn' + 2, 'made'); "
                         "trace(dyn2);",
                         "v\nmade"},
                    Case{"trace(targetPath(_root));", "_level0"}));

} // namespace
