#pragma once
// The program's idea of today. Tests set it; the program leaves it alone.
#include <QDate>
#include <QDateTime>

namespace Clock {
QDate today();
QDateTime now();
void set(const QDateTime& fixed);   // freeze the clock at this moment
void reset();                       // back to the system clock
}
