/*
 * Keeps one named fault point in a single shared state, which fails() compares with the name it is
 * given on each pass.
 */
#include "platform/FaultInjection.h"

#include <cstdlib>

namespace {
struct State {
    bool armed = false;
    QString point;
    int skip = 0;
    bool exit = false;
};
State &state()
{
    static State s;
    return s;
}
}

namespace FaultInjection {

void arm(const QString &point, int skip)
{
    state().armed = true;
    state().point = point;
    state().skip = skip;
}

void armExit(const QString &point, int skip)
{
    arm(point, skip);
    state().exit = true;
}

void disarm() { state() = State(); }

bool fails(const char *point)
{
    State &s = state();
    if (!s.armed || s.point != QLatin1String(point))
        return false;
    // With skip 2, two passes count down and go through; the third and later ones fail.
    if (s.skip > 0) {
        --s.skip;
        return false;
    }
    if (s.exit)
        std::_Exit(137);
    return true;
}

}
