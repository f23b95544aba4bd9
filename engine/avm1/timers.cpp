#include "engine/avm1/timers.h"

#include "engine/avm1/machine.h"

#include <algorithm>

namespace avm1 {

namespace {
constexpr std::size_t maxTimers = 10000;
}

int TimerQueue::add(Value object, Value function, std::vector<Value> args, double interval,
                    bool once, double now) {
    if (m_timers.size() >= maxTimers) return 0;
    if (!(interval >= 1)) interval = 1; // at most once per millisecond, never a busy loop
    int id = m_nextId++;
    m_timers.push_back(
        Timer{id, object, function, std::move(args), interval, now + interval, once});
    return id;
}

void TimerQueue::remove(int id) {
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [id](const Timer& t) { return t.id == id; }),
                   m_timers.end());
}

void TimerQueue::run(Machine& vm, double now) {
    // Timers added by the callbacks wait for the next turn; each fires at most once per turn.
    std::vector<int> due;
    for (const Timer& t : m_timers)
        if (t.due <= now) due.push_back(t.id);
    for (int id : due) {
        auto it = std::find_if(m_timers.begin(), m_timers.end(),
                               [id](const Timer& t) { return t.id == id; });
        if (it == m_timers.end()) continue;
        Timer timer = *it;
        if (timer.once)
            m_timers.erase(it);
        else
            // The next turn keeps the interval's own rhythm, not the late arrival of this one;
            // one that fell a whole interval behind starts afresh.
            it->due = timer.due + timer.interval > now ? timer.due + timer.interval
                                                       : now + timer.interval;
        Value function = timer.function;
        Value thisValue;
        if (Object* o = timer.object.asObject()) {
            thisValue = timer.object;
            function = vm.getMember(o, vm.toString(timer.function));
        }
        vm.callFromHost(function, thisValue, timer.args);
    }
}

void TimerQueue::trace(Tracer& tracer) const {
    auto mark = [&](const Value& v) {
        if (v.isObject()) tracer.mark(v.asObject());
        if (v.isString()) tracer.mark(v.asString());
    };
    for (const Timer& t : m_timers) {
        mark(t.object);
        mark(t.function);
        for (const Value& v : t.args)
            mark(v);
    }
}

} // namespace avm1
