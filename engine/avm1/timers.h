#pragma once
// setInterval / setTimeout: timers fire when the host advances the clock, between frames.

#include "engine/avm1/value.h"

#include <vector>

namespace avm1 {

class Machine;
class Tracer;

class TimerQueue {
public:
    // Calls `function` (or `object[function]` when `object` is set) every `interval`
    // milliseconds, once if `once`. Returns the timer's id.
    int add(Value object, Value function, std::vector<Value> args, double interval, bool once,
            double now);
    void remove(int id);
    // Fires every timer that is due at `now`.
    void run(Machine& vm, double now);
    void trace(Tracer& tracer) const;
    bool empty() const { return m_timers.empty(); }

private:
    struct Timer {
        int id;
        Value object;
        Value function;
        std::vector<Value> args;
        double interval;
        double due;
        bool once;
    };
    std::vector<Timer> m_timers;
    int m_nextId = 1;
};

} // namespace avm1
