// Number, Boolean and Math.
#include "engine/avm1/builtins/builtins.h"

#include <cmath>
#include <limits>
#include <random>

namespace avm1::builtins {

namespace {

// Implements the script-visible Number and Boolean classes and the Math object as native functions
// that the two install functions bind to names. Called as plain functions, Number and Boolean
// convert their argument; as constructors they reuse that conversion and box the result in a
// PrimitiveObject. The prototype methods get the value back here: a box of the expected kind is
// opened, while any other this value is passed on unchanged for the caller to convert. Math
// functions read arguments through arg and share no state, apart from the random generator.
Value primitiveOf(const CallInfo& info, ObjectKind kind) {
    auto* box = dynamic_cast<PrimitiveObject*>(info.thisValue.asObject());
    if (box && box->kind() == kind) return box->primitive();
    return info.thisValue;
}

// Only a missing argument gives 0; an explicit undefined still goes through toNumber.
Value numberCall(Machine& vm, const CallInfo& info) {
    return Value(info.args.empty() ? 0.0 : vm.toNumber(info.args[0]));
}

Value numberConstruct(Machine& vm, const CallInfo& info) {
    Value n = numberCall(vm, info);
    return Value(vm.heap().make<PrimitiveObject>(vm.builtins().numberProto, ObjectKind::Number, n));
}

Value numberToStringMethod(Machine& vm, const CallInfo& info) {
    Value v = primitiveOf(info, ObjectKind::Number);
    double n = vm.toNumber(v);
    double radix = numberArg(vm, info, 0, 10);
    // The range test is negated so that a NaN radix fails it too and falls back to decimal. NaN
    // and the infinities have no digits to divide out, so they also leave here.
    if (radix == 10 || !(radix >= 2 && radix <= 36) || !std::isfinite(n))
        return Value(vm.newString(numberToString(n)));
    // Other radixes print the integer part, as the player does.
    long long whole = static_cast<long long>(std::trunc(std::fabs(n)) < 9.2e18 ? std::trunc(n) : 0);
    // Magnitudes of 9.2e18 and up have become 0 by now, because casting a double beyond the range
    // of long long is undefined. A value such as -0.5 truncates to 0, so it prints without a sign.
    bool negative = whole < 0;
    unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(whole)
                                    : static_cast<unsigned long long>(whole);
    std::string digits;
    // Digits come out lowest first, hence the insertion at the front. With 255 and radix 16, 255 %
    // 16 = 15 gives 'f', then 15 gives another 'f', so the text is "ff". The test sits at the end
    // so that zero still yields one digit.
    do {
        int d = int(u % unsigned(radix));
        digits.insert(digits.begin(), char(d < 10 ? '0' + d : 'a' + d - 10));
        u /= unsigned(radix);
    } while (u);
    if (negative) digits.insert(digits.begin(), '-');
    return Value(vm.newString(digits));
}

Value numberValueOf(Machine& vm, const CallInfo& info) {
    return Value(vm.toNumber(primitiveOf(info, ObjectKind::Number)));
}

Value booleanCall(Machine& vm, const CallInfo& info) {
    return Value(!info.args.empty() && vm.toBoolean(info.args[0]));
}

Value booleanConstruct(Machine& vm, const CallInfo& info) {
    Value b = booleanCall(vm, info);
    return Value(
        vm.heap().make<PrimitiveObject>(vm.builtins().booleanProto, ObjectKind::Boolean, b));
}

Value booleanToString(Machine& vm, const CallInfo& info) {
    return Value(vm.toString(Value(vm.toBoolean(primitiveOf(info, ObjectKind::Boolean)))));
}

Value booleanValueOf(Machine& vm, const CallInfo& info) {
    return Value(vm.toBoolean(primitiveOf(info, ObjectKind::Boolean)));
}

// A missing argument becomes NaN, which then runs through the arithmetic, so Math.sqrt() is NaN.
double arg(Machine& vm, const CallInfo& info, std::size_t i) {
    return numberArg(vm, info, i, std::numeric_limits<double>::quiet_NaN());
}

// Turns a double function into a native at compile time. The parameter's type also selects the
// double overload of names such as std::fabs, which have several.
template <double (*F)(double)> Value unary(Machine& vm, const CallInfo& info) {
    return Value(F(arg(vm, info, 0)));
}

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives floor(-2.0) = -2, where
// std::round would give -3.
double roundHalfUp(double x) {
    return std::floor(x + 0.5);
}

Value mathAtan2(Machine& vm, const CallInfo& info) {
    return Value(std::atan2(arg(vm, info, 0), arg(vm, info, 1)));
}
Value mathPow(Machine& vm, const CallInfo& info) {
    return Value(std::pow(arg(vm, info, 0), arg(vm, info, 1)));
}

// Negative infinity is the starting value and therefore the result without arguments.
Value mathMax(Machine& vm, const CallInfo& info) {
    double r = -std::numeric_limits<double>::infinity();
    for (const Value& v : info.args) {
        double n = vm.toNumber(v);
        // NaN must be caught here, since std::max(r, NaN) keeps r and would lose it. Arguments
        // after the first NaN are not converted.
        if (std::isnan(n)) return Value(n);
        r = std::max(r, n);
    }
    return Value(r);
}

Value mathMin(Machine& vm, const CallInfo& info) {
    double r = std::numeric_limits<double>::infinity();
    for (const Value& v : info.args) {
        double n = vm.toNumber(v);
        if (std::isnan(n)) return Value(n);
        r = std::min(r, n);
    }
    return Value(r);
}

Value mathRandom(Machine&, const CallInfo&) {
    // Seeded once per thread, on the first call there, and shared by the machines that run on that
    // thread.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    return Value(std::uniform_real_distribution<double>(0, 1)(generator));
}

} // namespace

void installNumberAndBoolean(Machine& vm) {
    Builtins& b = vm.builtins();
    // The prototype is itself a Number box holding 0, so valueOf called on it directly gives 0.
    // objectProto must be set before this runs.
    b.numberProto = vm.heap().make<PrimitiveObject>(b.objectProto, ObjectKind::Number, Value(0.0));
    FunctionObject* number = defineClass(vm, "Number", b.numberProto, numberCall, numberConstruct);
    vm.defineMethod(b.numberProto, "toString", numberToStringMethod);
    vm.defineMethod(b.numberProto, "valueOf", numberValueOf);
    const std::uint8_t constant = DontEnum | DontDelete | ReadOnly;
    vm.defineOwn(number, "MAX_VALUE", Value(std::numeric_limits<double>::max()), constant);
    // denorm_min is the smallest positive double; min() would be the smallest normal one, which is
    // larger.
    vm.defineOwn(number, "MIN_VALUE", Value(std::numeric_limits<double>::denorm_min()), constant);
    vm.defineOwn(number, "NaN", Value(std::numeric_limits<double>::quiet_NaN()), constant);
    vm.defineOwn(number, "NEGATIVE_INFINITY", Value(-std::numeric_limits<double>::infinity()),
                 constant);
    vm.defineOwn(number, "POSITIVE_INFINITY", Value(std::numeric_limits<double>::infinity()),
                 constant);

    b.booleanProto =
        vm.heap().make<PrimitiveObject>(b.objectProto, ObjectKind::Boolean, Value(false));
    defineClass(vm, "Boolean", b.booleanProto, booleanCall, booleanConstruct);
    vm.defineMethod(b.booleanProto, "toString", booleanToString);
    vm.defineMethod(b.booleanProto, "valueOf", booleanValueOf);
}

void installMath(Machine& vm) {
    Object* math = vm.newObject();
    vm.defineOwn(vm.global(), "Math", Value(math), DontEnum);
    vm.defineMethod(math, "abs", unary<std::fabs>);
    vm.defineMethod(math, "acos", unary<std::acos>);
    vm.defineMethod(math, "asin", unary<std::asin>);
    vm.defineMethod(math, "atan", unary<std::atan>);
    vm.defineMethod(math, "ceil", unary<std::ceil>);
    vm.defineMethod(math, "cos", unary<std::cos>);
    vm.defineMethod(math, "exp", unary<std::exp>);
    vm.defineMethod(math, "floor", unary<std::floor>);
    vm.defineMethod(math, "log", unary<std::log>);
    vm.defineMethod(math, "round", unary<roundHalfUp>);
    vm.defineMethod(math, "sin", unary<std::sin>);
    vm.defineMethod(math, "sqrt", unary<std::sqrt>);
    vm.defineMethod(math, "tan", unary<std::tan>);
    vm.defineMethod(math, "atan2", mathAtan2);
    vm.defineMethod(math, "pow", mathPow);
    vm.defineMethod(math, "max", mathMax);
    vm.defineMethod(math, "min", mathMin);
    vm.defineMethod(math, "random", mathRandom);
    const std::uint8_t constant = DontEnum | DontDelete | ReadOnly;
    vm.defineOwn(math, "E", Value(std::exp(1.0)), constant);
    vm.defineOwn(math, "LN10", Value(std::log(10.0)), constant);
    vm.defineOwn(math, "LN2", Value(std::log(2.0)), constant);
    // Uses log10(e) = 1 / ln(10), about 0.434; the next constant does the same with base 2.
    vm.defineOwn(math, "LOG10E", Value(1.0 / std::log(10.0)), constant);
    vm.defineOwn(math, "LOG2E", Value(1.0 / std::log(2.0)), constant);
    // The angle whose cosine is -1 is pi.
    vm.defineOwn(math, "PI", Value(std::acos(-1.0)), constant);
    vm.defineOwn(math, "SQRT1_2", Value(std::sqrt(0.5)), constant);
    vm.defineOwn(math, "SQRT2", Value(std::sqrt(2.0)), constant);
}

} // namespace avm1::builtins
