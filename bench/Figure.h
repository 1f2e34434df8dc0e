// One row of bench/run-all's table, printed beside the bench's own report lines.
#pragma once

#include <cstdio>
#include <cstring>

namespace tarn::bench {

// "FIGURE<TAB>what<TAB>value unit<TAB>op goal unit<TAB>met|NOT MET". op is "<" or "<=". Returns whether the goal
// is met, so a bench can say so in its own line too.
inline bool figure(const char* what, double value, const char* unit, const char* op, double goal)
{
    const bool met = std::strcmp(op, "<=") == 0 ? value <= goal : value < goal;
    std::printf("FIGURE\t%s\t%.*f %s\t%s %g %s\t%s\n", what, value < 10 ? 2 : (value < 100 ? 1 : 0), value, unit, op,
                goal, unit, met ? "met" : "NOT MET");
    std::fflush(stdout);
    return met;
}

} // namespace tarn::bench
