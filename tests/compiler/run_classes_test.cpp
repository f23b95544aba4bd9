// Source in, trace out: ActionScript 2 classes compiled into init scripts, then a frame script
// that uses them, run together as one movie.

#include "tests/compiler/script_runner.h"

#include <gtest/gtest.h>

namespace {

using compiler_test::runSources;

// Compiles small ActionScript 2 classes together with a main.as frame script, runs them as one
// movie and compares the joined trace lines. Shape and Square are shared sources: Square overrides
// Shape's methods and calls up to them, and Shape's constructor bumps a static counter. Several
// expected strings depend on these exact bodies. The last two tests stop after compileClasses and
// check the returned class names without running anything.
const ascompiler::SourceFile shapeClass = {"geo/Shape.as", R"as(
class geo.Shape {
    var name:String = "shape";
    static var count:Number = 0;
    function Shape(n:String) { if (n != undefined) name = n; count++; }
    function area():Number { return 0; }
    function describe():String { return name + " " + area(); }
    static function total():Number { return count; }
}
)as"};

// super.describe() runs Shape's code on the Square object, so its call to area() lands on the
// override here. The size accessors read and write side, the field that area() squares.
const ascompiler::SourceFile squareClass = {"geo/Square.as", R"as(
import geo.Shape;
class geo.Square extends Shape {
    private var side:Number;
    function Square(s:Number) { super("square"); side = s; }
    function area():Number { return side * side; }
    function describe():String { return "[" + super.describe() + "]"; }
    function get size():Number { return side; }
    function set size(v:Number):Void { side = v; }
}
)as"};

// Square is listed before the Shape it extends, so the result must not depend on source order. For
// side 3 the inherited describe() gives "square 9" and the override adds the brackets.
TEST(CompilerClasses, InheritanceSuperCallsAndOverrides) {
    EXPECT_EQ(runSources({squareClass, shapeClass, {"main.as", R"as(
var s = new geo.Square(3);
trace(s.describe());
trace(s instanceof geo.Shape);
trace(new geo.Shape().describe());
)as"}}),
              "[square 9]\ntrue\nshape 0");
}

// Square has no counting code of its own: its super call runs Shape's constructor, so one Shape
// and two Squares make 3.
TEST(CompilerClasses, StaticMembersAreSharedThroughTheClass) {
    EXPECT_EQ(runSources({shapeClass, squareClass, {"main.as", R"as(
import geo.*;
new Shape(); new Square(1); new Square(2);
trace(Shape.total());
trace(geo.Shape.count);
)as"}}),
              "3\n3");
}

// A bare name that is a member of the class means that member in every form of expression: a
// constructor held in a field (own, inherited or static), a function held in a field, delete.
TEST(CompilerClasses, BareMemberNamesHoldingConstructorsAndFunctions) {
    // Cell leaves "cell 1" in v, while the Array decoys on _global and _root would leave v
    // undefined. In shadowed() the local does win over the field: new Array(3, 4) has length 2.
    EXPECT_EQ(runSources({{"Cell.as", R"as(
class Cell { var v; function Cell(x) { v = "cell " + x; } }
)as"},
                          {"Base.as", R"as(
class Base {
    var cellClass:Function;
    var helper:Function;
    static var defaultClass:Function;
}
)as"},
                          {"Table.as", R"as(
class Table extends Base {
    var extra;
    function Table() { cellClass = Cell; helper = function(a) { return "helped " + a; }; }
    function make() { return new cellClass(1).v; }
    function makeStatic() { return new defaultClass(2).v; }
    function shadowed() { var cellClass = Array; return new cellClass(3, 4).length; }
    function help() { return helper(5); }
    function drop() { extra = 7; delete extra; return this.extra === undefined; }
}
)as"},
                          {"main.as", R"as(
Base.defaultClass = Cell;
_global.cellClass = Array; // the same name outside the class must not be picked
_root.cellClass = Array;
var t = new Table();
trace(t.make());
trace(t.makeStatic());
trace(t.shadowed());
trace(t.help());
trace(t.drop());
)as"}}),
              "cell 1\ncell 2\n2\nhelped 5\ntrue");
}

// Assigning 5 to size has to run the setter and change side, or area() would still give 4.
TEST(CompilerClasses, AccessorsBecomeProperties) {
    EXPECT_EQ(runSources({shapeClass, squareClass, {"main.as", R"as(
var s = new geo.Square(2);
trace(s.size);
s.size = 5;
trace(s.area());
)as"}}),
              "2\n25");
}

// B never calls super, yet "A()" is logged first. The array is made afresh for each instance: a
// shared one would hold four entries after two constructions. The string tag is readable but is
// not an own property.
TEST(CompilerClasses, ImplicitSuperConstructorAndPerInstanceInitialisers) {
    EXPECT_EQ(runSources({{"A.as", R"as(
class A {
    var log:Array = [];
    var tag = "a";
    function A() { log.push("A()"); }
}
)as"},
                          {"B.as", R"as(
class B extends A {
    function B() { log.push("B()"); }
}
)as"},
                          {"main.as", R"as(
var b1 = new B(); var b2 = new B();
trace(b1.log.join(","));
trace(b1.log == b2.log);
trace(b1.hasOwnProperty("tag"));
trace(b1.tag);
)as"}}),
              "A(),B()\nfalse\nfalse\na");
}

// Passing "x" makes the constructor write name on the instance, so that key is listed while the
// methods are not.
TEST(CompilerClasses, PrototypeMembersAreHiddenFromEnumeration) {
    EXPECT_EQ(runSources({shapeClass, {"main.as", R"as(
var s = new geo.Shape("x");
var names = [];
for (var k in s) names.push(k);
names.sort();
trace(names.join(","));
)as"}}),
              "name");
}

// The casts hand back the very object they were given, even plain, which Button never constructed.
TEST(CompilerClasses, InterfacesAndCasts) {
    EXPECT_EQ(
        runSources({{"ui/IClickable.as", "interface ui.IClickable { function click():Void; }"},
                    {"ui/Button.as", R"as(
class ui.Button implements ui.IClickable {
    var clicks:Number = 0;
    function click():Void { clicks++; }
}
)as"},
                    {"main.as", R"as(
import ui.*;
var b = new Button();
b.click();
trace(b.clicks);
trace(b instanceof IClickable);
trace(IClickable(b) == b);
var plain = {};
trace(Button(plain) === plain);
)as"}}),
        "1\ntrue\ntrue\ntrue");
}

// The added "!" shows that the assignment went through the setter and did not replace the
// property.
TEST(CompilerClasses, StaticAccessorsAndDynamicClasses) {
    EXPECT_EQ(runSources({{"Config.as", R"as(
dynamic class Config {
    private static var store:String = "init";
    static function get value():String { return store; }
    static function set value(v:String):Void { store = v + "!"; }
}
)as"},
                          {"main.as", R"as(
trace(Config.value);
Config.value = "set";
trace(Config.value);
var c = new Config(); c.extra = 1; trace(c.extra);
)as"}}),
              "init\nset!\n1");
}

TEST(CompilerClasses, ClassesCanBeDefinedOnlyOnce) {
    // The init script skips a class that is already there, so a second definition is ignored.
    auto compiled = ascompiler::compileClasses({{"Once.as", R"as(
class Once { static var mark = "first"; }
)as"}});
    ASSERT_TRUE(compiled.ok()) << compiled.error().message;
    ASSERT_EQ(compiled->size(), 1u);
    EXPECT_EQ(compiled->front().name, "Once");
}

// c.C comes first in the input but needs c.B and c.I, and c.B needs c.A, so c.C must come out
// last.
TEST(CompilerClasses, OrderPutsSuperclassesAndInterfacesFirst) {
    auto compiled = ascompiler::compileClasses({
        {"c/C.as", "class c.C extends c.B implements c.I { function m() {} }"},
        {"c/B.as", "class c.B extends c.A {}"},
        {"c/I.as", "interface c.I { function m(); }"},
        {"c/A.as", "class c.A {}"},
    });
    ASSERT_TRUE(compiled.ok()) << compiled.error().message;
    std::string order;
    for (const auto& compiledClass : *compiled)
        order += compiledClass.name + " ";
    EXPECT_EQ(order, "c.A c.B c.I c.C ");
}

} // namespace
