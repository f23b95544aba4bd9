// Date: a time value in milliseconds since 1970 (UTC), shown in local time.
#include "engine/avm1/builtins/builtins.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

namespace avm1::builtins {

namespace {

// An invalid date holds NaN as its time value.
const double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double msPerDay = 86400000.0;

// Days from 1970-01-01 to the given civil date (month 0-based, may be out of range).
double daysFromCivil(double year, double month, double day) {
    // Moves whole years out of the month: month 14 of 2020 becomes month 2 of 2021. Month -1
    // becomes month 11 of the year before, as fmod keeps the sign and 12 is then added.
    year += std::floor(month / 12);
    month = std::fmod(month, 12);
    if (month < 0) month += 12;
    // Years are counted from March, which puts the leap day at the end; January and February
    // belong to the year before.
    long long y = static_cast<long long>(year) - (month < 2 ? 1 : 0);
    long long m = static_cast<long long>(month) + 1;
    // The calendar repeats every 400 years (146097 days). Taking off 399 first makes the division
    // round down for negative years: -1 gives era -1, not 0.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    // Days from 1 March to the first of the month: April (m = 4) gives (153 * 1 + 2) / 5 = 31.
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 1 March of year 0 to 1970-01-01. The day is added last and
    // may be out of range: day 0 of March is the last day of February.
    return double(era * 146097 + doe - 719468) + day - 1;
}

// The parts of a time value, with month 0-based and weekday 0 for Sunday. civilFromTime fills in
// all of them; makeTime ignores weekday.
struct Civil {
    double year, month, day, weekday, hours, minutes, seconds, ms;
};

Civil civilFromTime(double t) {
    // Flooring puts times before 1970 in the earlier day: t = -1 gives day -1 and 86399999 ms, the
    // last millisecond of 31 December 1969.
    double days = std::floor(t / msPerDay);
    double msInDay = t - days * msPerDay;
    long long z = static_cast<long long>(days) + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    // The year within the era, 0 to 399, found by taking the leap days out before dividing. The
    // era's last day, 146096, gives (146096 - 100 + 4 - 1) / 365 = 399; without the last term it
    // would give 400.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // The month counted from March as 0. Day 31 of that year gives (155 + 2) / 153 = 1, which is
    // April, and d = 31 - 31 + 1 = 1.
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp + (mp < 10 ? 3 : -9);
    Civil c;
    // Undoes the March-based year for January and February.
    c.year = double(y + (m <= 2 ? 1 : 0));
    c.month = double(m - 1);
    c.day = double(d);
    // Day 0 was a Thursday, hence the 4. Adding 7 before the second fmod brings a negative
    // remainder into range: day -5 gives -1, then 6, a Saturday.
    c.weekday = std::fmod(std::fmod(days + 4, 7) + 7, 7);
    c.hours = std::floor(msInDay / 3600000);
    c.minutes = std::floor(std::fmod(msInDay, 3600000) / 60000);
    c.seconds = std::floor(std::fmod(msInDay, 60000) / 1000);
    c.ms = std::fmod(msInDay, 1000);
    return c;
}

// Parts are summed without range checks, so an excess carries over: 90 minutes count as an hour
// and a half.
double makeTime(const Civil& c) {
    return daysFromCivil(c.year, c.month, c.day) * msPerDay + c.hours * 3600000 +
           c.minutes * 60000 + c.seconds * 1000 + c.ms;
}

// Offset of local time from UTC at `t`, in milliseconds.
double localOffset(double t) {
    // A NaN or infinite time cannot be cast to time_t.
    if (!std::isfinite(t)) return 0;
    std::time_t seconds = static_cast<std::time_t>(std::floor(t / 1000));
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is in seconds, positive east of Greenwich, and includes any daylight saving in
    // force at `t`.
    return double(local.tm_gmtoff) * 1000;
}

PrimitiveObject* thisDate(const CallInfo& info) {
    auto* o = dynamic_cast<PrimitiveObject*>(info.thisValue.asObject());
    // The cast alone is not enough, since a PrimitiveObject carries a kind that may not be Date.
    // Callers test for null, as a script can call these methods on any object.
    return o && o->kind() == ObjectKind::Date ? o : nullptr;
}

double now() {
    using namespace std::chrono;
    return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

double timeClip(double t) {
    // The limit is 100 million days either side of 1970; a time beyond it makes the date invalid.
    if (!std::isfinite(t) || std::fabs(t) > 8.64e15) return nan;
    return std::trunc(t);
}

// Reads year, month, day, hours, minutes, seconds and ms as if they were UTC; the constructor
// shifts the result to local time, and Date.UTC keeps it. A missing year gives NaN, a missing day
// 1 and the other parts 0.
double fromParts(Machine& vm, const CallInfo& info) {
    Civil c{};
    c.year = numberArg(vm, info, 0, nan);
    // Two-digit years mean the 1900s: 95 becomes 1995.
    if (c.year >= 0 && c.year <= 99) c.year += 1900;
    c.month = numberArg(vm, info, 1, 0);
    c.day = numberArg(vm, info, 2, 1);
    c.hours = numberArg(vm, info, 3, 0);
    c.minutes = numberArg(vm, info, 4, 0);
    c.seconds = numberArg(vm, info, 5, 0);
    c.ms = numberArg(vm, info, 6, 0);
    // Keeps NaN and infinity away from daysFromCivil, which casts year and month to integers.
    for (double v : {c.year, c.month, c.day, c.hours, c.minutes, c.seconds, c.ms})
        if (!std::isfinite(v)) return nan;
    return makeTime(c);
}

Value construct(Machine& vm, const CallInfo& info) {
    double t;
    if (info.args.empty())
        t = now();
    else if (info.args.size() == 1)
        t = vm.toNumber(info.args[0]);
    else {
        t = fromParts(vm, info);
        // The parts were meant as local time: two hours east of UTC, 12:00 becomes 10:00 UTC.
        t -= localOffset(t);
    }
    return Value(vm.heap().make<PrimitiveObject>(vm.builtins().dateProto, ObjectKind::Date,
                                                 Value(timeClip(t))));
}

Value call(Machine& vm, const CallInfo& info) {
    // Date() without new ignores its arguments: the empty list makes construct take the current
    // time, which is then returned as text.
    CallInfo none{Value(), {}, info.callee};
    Value date = construct(vm, none);
    return Value(vm.toString(date));
}

Value utc(Machine& vm, const CallInfo& info) {
    return Value(timeClip(fromParts(vm, info)));
}

enum class Field { Year, Month, Day, Weekday, Hours, Minutes, Seconds, Ms };

double fieldOf(const Civil& c, Field f) {
    switch (f) {
    case Field::Year:
        return c.year;
    case Field::Month:
        return c.month;
    case Field::Day:
        return c.day;
    case Field::Weekday:
        return c.weekday;
    case Field::Hours:
        return c.hours;
    case Field::Minutes:
        return c.minutes;
    case Field::Seconds:
        return c.seconds;
    case Field::Ms:
        return c.ms;
    }
    return nan;
}

template <Field F, bool Utc> Value getter(Machine&, const CallInfo& info) {
    PrimitiveObject* d = thisDate(info);
    if (!d) return Value();
    double t = d->primitive().asNumber();
    if (std::isnan(t)) return Value(nan);
    // Shifting the time first lets civilFromTime, which knows only UTC, give local parts.
    if (!Utc) t += localOffset(t);
    return Value(fieldOf(civilFromTime(t), F));
}

// Setters take the field and, like the language's, the finer fields after it.
template <Field F, bool Utc> Value setter(Machine& vm, const CallInfo& info) {
    PrimitiveObject* d = thisDate(info);
    if (!d) return Value();
    double t = d->primitive().asNumber();
    // An invalid date is taken as time 0, so a setter can make it valid again.
    if (std::isnan(t)) t = 0;
    double offset = Utc ? 0 : localOffset(t);
    Civil c = civilFromTime(t + offset);
    // Runs from coarse to fine, so that later arguments fall into the next slots: setHours(10, 30)
    // starts at 3 and writes hours and minutes. Weekday has no slot, as it follows from the date.
    double* fields[] = {&c.year, &c.month, &c.day, &c.hours, &c.minutes, &c.seconds, &c.ms};
    int first = F == Field::Year      ? 0
                : F == Field::Month   ? 1
                : F == Field::Day     ? 2
                : F == Field::Hours   ? 3
                : F == Field::Minutes ? 4
                : F == Field::Seconds ? 5
                                      : 6;
    for (std::size_t i = 0; i < info.args.size() && first + int(i) < 7; ++i)
        *fields[first + int(i)] = vm.toNumber(info.args[i]);
    // Values out of range carry over here: setMonth(12) gives January of the next year. The offset
    // is then looked up again, as the new date may differ in daylight saving.
    double result = makeTime(c);
    if (!Utc) result -= localOffset(result);
    result = timeClip(result);
    d->setPrimitive(Value(result));
    return Value(result);
}

Value getTime(Machine&, const CallInfo& info) {
    PrimitiveObject* d = thisDate(info);
    return d ? d->primitive() : Value();
}

Value setTime(Machine& vm, const CallInfo& info) {
    PrimitiveObject* d = thisDate(info);
    if (!d) return Value();
    double t = timeClip(vm.toNumber(info.arg(0)));
    d->setPrimitive(Value(t));
    return Value(t);
}

Value getTimezoneOffset(Machine&, const CallInfo& info) {
    PrimitiveObject* d = thisDate(info);
    if (!d) return Value();
    // The sign is turned round, as scripts expect UTC minus local: two hours east of UTC gives
    // -120.
    return Value(-localOffset(d->primitive().asNumber()) / 60000);
}

Value getYear(Machine& vm, const CallInfo& info) {
    Value year = getter<Field::Year, false>(vm, info);
    // 2024 gives 124. NaN stays NaN, and the undefined of a non-date passes through.
    return year.isNumber() ? Value(year.asNumber() - 1900) : year;
}

Value toString(Machine& vm, const CallInfo& info) {
    PrimitiveObject* d = thisDate(info);
    if (!d) return Value(vm.intern("[object Object]"));
    double t = d->primitive().asNumber();
    if (std::isnan(t)) return Value(vm.intern("Invalid Date"));
    double offset = localOffset(t);
    Civil c = civilFromTime(t + offset);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The sign is printed on its own and both halves use the absolute value: -210 minutes comes
    // out as GMT-0330.
    int offsetMinutes = int(offset / 60000);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s %s %d %02d:%02d:%02d GMT%c%02d%02d %d",
                  days[int(c.weekday)], months[int(c.month)], int(c.day), int(c.hours),
                  int(c.minutes), int(c.seconds), offsetMinutes < 0 ? '-' : '+',
                  std::abs(offsetMinutes) / 60, std::abs(offsetMinutes) % 60, int(c.year));
    return Value(vm.newString(buffer));
}

} // namespace

void installDate(Machine& vm) {
    Builtins& b = vm.builtins();
    // Stored in the builtins because construct takes the prototype of each new date from there.
    b.dateProto = vm.newObject();
    FunctionObject* ctor = defineClass(vm, "Date", b.dateProto, call, construct);
    vm.defineMethod(ctor, "UTC", utc);
    Object* p = b.dateProto;
    vm.defineMethod(p, "getTime", getTime);
    // The same function as getTime, so dates compare and subtract by their milliseconds.
    vm.defineMethod(p, "valueOf", getTime);
    vm.defineMethod(p, "setTime", setTime);
    vm.defineMethod(p, "toString", toString);
    vm.defineMethod(p, "getTimezoneOffset", getTimezoneOffset);
    vm.defineMethod(p, "getYear", getYear);
    vm.defineMethod(p, "getFullYear", getter<Field::Year, false>);
    vm.defineMethod(p, "getMonth", getter<Field::Month, false>);
    vm.defineMethod(p, "getDate", getter<Field::Day, false>);
    vm.defineMethod(p, "getDay", getter<Field::Weekday, false>);
    vm.defineMethod(p, "getHours", getter<Field::Hours, false>);
    vm.defineMethod(p, "getMinutes", getter<Field::Minutes, false>);
    vm.defineMethod(p, "getSeconds", getter<Field::Seconds, false>);
    vm.defineMethod(p, "getMilliseconds", getter<Field::Ms, false>);
    vm.defineMethod(p, "getUTCFullYear", getter<Field::Year, true>);
    vm.defineMethod(p, "getUTCMonth", getter<Field::Month, true>);
    vm.defineMethod(p, "getUTCDate", getter<Field::Day, true>);
    vm.defineMethod(p, "getUTCDay", getter<Field::Weekday, true>);
    vm.defineMethod(p, "getUTCHours", getter<Field::Hours, true>);
    vm.defineMethod(p, "getUTCMinutes", getter<Field::Minutes, true>);
    vm.defineMethod(p, "getUTCSeconds", getter<Field::Seconds, true>);
    vm.defineMethod(p, "getUTCMilliseconds", getter<Field::Ms, true>);
    vm.defineMethod(p, "setFullYear", setter<Field::Year, false>);
    vm.defineMethod(p, "setMonth", setter<Field::Month, false>);
    vm.defineMethod(p, "setDate", setter<Field::Day, false>);
    vm.defineMethod(p, "setHours", setter<Field::Hours, false>);
    vm.defineMethod(p, "setMinutes", setter<Field::Minutes, false>);
    vm.defineMethod(p, "setSeconds", setter<Field::Seconds, false>);
    vm.defineMethod(p, "setMilliseconds", setter<Field::Ms, false>);
    vm.defineMethod(p, "setUTCFullYear", setter<Field::Year, true>);
    vm.defineMethod(p, "setUTCMonth", setter<Field::Month, true>);
    vm.defineMethod(p, "setUTCDate", setter<Field::Day, true>);
    vm.defineMethod(p, "setUTCHours", setter<Field::Hours, true>);
    vm.defineMethod(p, "setUTCMinutes", setter<Field::Minutes, true>);
    vm.defineMethod(p, "setUTCSeconds", setter<Field::Seconds, true>);
    vm.defineMethod(p, "setUTCMilliseconds", setter<Field::Ms, true>);
}

} // namespace avm1::builtins
