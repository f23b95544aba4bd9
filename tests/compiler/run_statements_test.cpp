// Source in, trace out: statements and control flow, run on the script machine.

#include "tests/compiler/script_runner.h"

#include <gtest/gtest.h>

namespace {

// Pairs scripts with their expected trace to cover loops, switch, exceptions, with and functions.
// The case arrays go to the fixture that runs each script twice, bare and wrapped in a function,
// and expects the same trace both times. The function cases go to the plain fixture and run once.
// Many of them end with a trace after the construct, which shows that control came out at the
// right place.
struct Case {
    const char* source;
    const char* trace;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.source;
}

class CompilerStatements : public testing::TestWithParam<Case> {};

TEST_P(CompilerStatements, TracesExpectedOutput) {
    EXPECT_EQ(compiler_test::runScript(GetParam().source), GetParam().trace);
}

// Each case runs once at top level and once inside a function, where locals live in registers.
class CompilerStatementsInFunction : public CompilerStatements {};

// Tests of the base fixture are not run for this derived suite, so the bare run has to be repeated
// here. If only the wrapped run fails, the fault lies in how function bodies are compiled or run.
TEST_P(CompilerStatementsInFunction, TracesSameOutputInsideAFunction) {
    std::string wrapped = std::string("function body() {\n") + GetParam().source + "\n}\nbody();";
    EXPECT_EQ(compiler_test::runScript(GetParam().source), GetParam().trace);
    EXPECT_EQ(compiler_test::runScript(wrapped), GetParam().trace);
}

// continue in a do loop goes to the condition, so 2 is skipped and the loop still ends: "134".
// With labels, j = 0 adds "00 " and "10 ", j = 1 moves to the next i, and i = 2 leaves both loops.
// Keys are sorted or merely counted where several are enumerated, so enumeration order does not
// matter. The script that breaks out of for-in goes on to use values afterwards, which names left
// on the stack could disturb.
const Case controlFlow[] = {
    {"var x = 3; if (x > 2) trace('a'); else trace('b'); if (x > 5) trace('c'); else if (x > 1) "
     "trace('d'); else trace('e');",
     "a\nd"},
    {"if (0) { trace('no'); } if ('') trace('no'); else { trace('empty'); }", "empty"},
    {"var i = 0; while (i < 3) { trace(i); i++; }", "0\n1\n2"},
    {"var i = 10; do { trace(i); } while (i < 3);", "10"},
    {"for (var i = 0; i < 3; i++) trace(i * 2);", "0\n2\n4"},
    {"var n = 0; for (;;) { if (++n == 4) break; } trace(n);", "4"},
    {"var s = ''; for (var i = 0; i < 6; i++) { if (i % 2) continue; s += i; } trace(s);", "024"},
    {"var s = ''; var i = 0; do { i++; if (i == 2) continue; s += i; } while (i < 4); trace(s);",
     "134"},
    {"var s = ''; outer: for (var i = 0; i < 3; i++) { for (var j = 0; j < 3; j++) { if (j == "
     "1) continue outer; if (i == 2) break outer; s += i + '' + j + ' '; } } trace(s);",
     "00 10 "},
    {"var s = ''; block: { s += 'a'; if (s) break block; s += 'b'; } trace(s);", "a"},
    {"var o = {a: 1, b: 2, c: 3}; var keys = []; for (var k in o) keys.push(k + o[k]); "
     "keys.sort(); trace(keys);",
     "a1,b2,c3"},
    {"var o = {a: 1, b: 2}; var n = 0; var k; for (k in o) n++; trace(n);", "2"},
    {"var o = {a: 1, b: 2, c: 3}; var n = 0; for (var k in o) { n++; break; } var after = 'ok'; "
     "trace(n + after);",
     "1ok"},
    {"var t = {}; var o = {x: 1}; for (t.key in o) {} trace(t.key);", "x"},
    {"var s = ''; var arr = [1, 2]; for (var i in arr) for (var j in arr) s += i + j + ' '; "
     "trace(s.length);",
     "12"},
};

// Cases match strictly, so 1 and '1' are separate. A default placed first is taken only when
// nothing matches, then falls through into case 1, giving "d1". continue inside a switch belongs
// to the enclosing loop, which drops 1 from "02".
const Case switches[] = {
    {"function f(v) { switch (v) { case 1: return 'one'; case '1': return 'string one'; default: "
     "return 'other'; } } trace(f(1)); trace(f('1')); trace(f(2));",
     "one\nstring one\nother"},
    {"var s = ''; switch (2) { case 1: s += 'a'; case 2: s += 'b'; case 3: s += 'c'; break; case "
     "4: s += 'd'; } trace(s);",
     "bc"},
    {"var s = 'none'; switch (9) { case 1: s = 'one'; } trace(s);", "none"},
    {"var s = ''; switch (5) { default: s += 'd'; case 1: s += '1'; } trace(s);", "d1"},
    {"var s = ''; for (var i = 0; i < 3; i++) { switch (i) { case 1: continue; } s += i; } "
     "trace(s);",
     "02"},
};

// finally runs on every way out tried here: normal end, throw, return and continue. The returned
// 'r' is held until "cleanup" has been traced, and "f0" appears although i = 0 skips the rest of
// the body.
const Case exceptions[] = {
    {"try { throw 'boom'; trace('no'); } catch (e) { trace('caught ' + e); }", "caught boom"},
    {"try { trace('body'); } finally { trace('finally'); }", "body\nfinally"},
    {"try { throw 1; } catch (e) { trace('c' + e); } finally { trace('f'); } trace('after');",
     "c1\nf\nafter"},
    {"function f() { try { return 'r'; } finally { trace('cleanup'); } } trace(f());",
     "cleanup\nr"},
    {"function g() { throw new Error('deep'); } try { g(); } catch (e) { trace(e.message); }",
     "deep"},
    {"try { try { throw 'in'; } finally { trace('inner finally'); } } catch (e) { trace('outer "
     "' + e); }",
     "inner finally\nouter in"},
    {"for (var i = 0; i < 2; i++) { try { if (i == 0) continue; trace('i' + i); } finally { "
     "trace('f' + i); } }",
     "f0\ni1\nf1"},
    {"try { throw 2; } catch (e) { try { throw e * 10; } catch (e2) { trace(e2); } }", "20"},
};

// An assignment inside with changes the object's own member, so o.a reads 5 afterwards. The nested
// with finds inner through the outer object.
const Case withAndTellTarget[] = {
    {"var o = {a: 1, b: 2}; with (o) { trace(a + b); a = 5; } trace(o.a);", "3\n5"},
    {"var o = {inner: {v: 'deep'}}; with (o) { with (inner) { trace(v); } }", "deep"},
};

// Any case added to these four arrays must trace the same when its source becomes the body of a
// function.
INSTANTIATE_TEST_SUITE_P(ControlFlow, CompilerStatementsInFunction, testing::ValuesIn(controlFlow));
INSTANTIATE_TEST_SUITE_P(Switch, CompilerStatementsInFunction, testing::ValuesIn(switches));
INSTANTIATE_TEST_SUITE_P(Exceptions, CompilerStatementsInFunction, testing::ValuesIn(exceptions));
INSTANTIATE_TEST_SUITE_P(With, CompilerStatementsInFunction, testing::ValuesIn(withAndTellTarget));

// eval('x') and set('x', 2) reach a local by a name known only at run time, so the compiler must
// keep such locals findable by name. A closure sees the variable, not a copy: a = 'z' set after
// inner is declared gives "zy", and each counter() call has its own n. Inside with, the object's v
// hides the local. Returning from within for-in must leave the caller undisturbed.
INSTANTIATE_TEST_SUITE_P(
    Functions, CompilerStatements,
    testing::Values(
        Case{"trace(early()); function early() { return 'hoisted'; }", "hoisted"},
        Case{"function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); } trace(fact(10));",
             "3628800"},
        Case{"function counter() { var n = 0; return function() { return ++n; }; } var c = "
             "counter(); c(); c(); trace(c()); var d = counter(); trace(d());",
             "3\n1"},
        Case{"function outer() { var a = 'x'; function inner() { return a + 'y'; } a = 'z'; "
             "return inner(); } trace(outer());",
             "zy"},
        Case{"function f() { return arguments.length + ':' + arguments[1]; } trace(f(4, 5, 6));",
             "3:5"},
        Case{"function f(a, b) { return b; } trace(f(1));", "undefined"},
        Case{"function f() { var x = 'local'; return eval('x'); } trace(f());", "local"},
        Case{"function f() { var x = 1; set('x', 2); return x; } trace(f());", "2"},
        Case{"function f() { var o = {v: 'w'}; var v = 'local'; with (o) { return v; } } "
             "trace(f());",
             "w"},
        Case{"function f() {} trace(f());", "undefined"},
        Case{"var r = 1; function f() { return; } f(); trace(r);", "1"},
        Case{"function f() { var i; for (i = 0; i < 3; i++) { if (i == 1) return i; } } "
             "trace(f());",
             "1"},
        Case{"function f(o) { for (var k in o) { if (k == 'b') return k; } return 'none'; } "
             "trace(f({a: 1, b: 2, c: 3})); var stack = 'clean'; trace(stack);",
             "b\nclean"},
        Case{"var self = function() { return this.tag; }; var o = {tag: 't', m: self}; "
             "trace(o.m());",
             "t"},
        Case{"function f() { return _root == _level0 ? 'root' : 'no'; } trace(f());", "root"},
        Case{"trace('top'); return; trace('not reached');", "top"}));

} // namespace
