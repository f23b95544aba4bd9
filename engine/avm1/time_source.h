#pragma once
// Where scripts read the time (getTimer, intervals and timeouts): milliseconds since the movie
// started. The players of the programs run on the wall clock; a headless run can drive a virtual
// clock instead, so that the same run gives the same output every time.

#include <functional>

namespace avm1 {

using TimeSource = std::function<double()>;

// Milliseconds since this call, read from the system's steady clock.
TimeSource wallClock();

// Time that moves only when the owner says so: a headless runner advances it by one frame
// interval per frame. The time source reads the clock by reference, so the clock must outlive
// the machine that reads it.
class VirtualClock {
public:
    void advance(double milliseconds) {
        if (milliseconds > 0) m_now += milliseconds;
    }
    double now() const { return m_now; }
    TimeSource source() const {
        return [this] { return m_now; };
    }

private:
    double m_now = 0;
};

} // namespace avm1
