/*
 * Gives the current date and time, or a fixed moment once set has stored one.
 */
#include "platform/Clock.h"
#include <optional>

namespace {
std::optional<QDateTime> g_fixed;
}

namespace Clock {
QDateTime now() { return g_fixed ? *g_fixed : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void set(const QDateTime& fixed) { g_fixed = fixed; }
void reset() { g_fixed.reset(); }
}
