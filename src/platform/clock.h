#pragma once
// The program's notion of "now", injectable for tests.

#include <QDate>
#include <QDateTime>

namespace platform::clock {

QDateTime now(); // local time
QDate today();
void setNow(const QDateTime &fixed); // tests: freezes the clock
void reset(); // back to the system clock

} // namespace platform::clock
