#pragma once
// Time and peak resident memory of a piece of work, read from the kernel's own counters, shared
// by every benchmark so their figures are measured the same way.
#include <QElapsedTimer>
#include <fstream>
#include <functional>
#include <string>

namespace bench {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
inline long statusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

// Starts a new peak: VmHWM is set back to the current resident size.
inline void resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

struct Measure {
    double seconds = 0;
    long peakKb = 0;   // peak resident size above the size before the work
};

inline Measure measure(const std::function<void()>& work)
{
    const long before = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e9, statusKb("VmHWM") - before};
}

}  // namespace bench
