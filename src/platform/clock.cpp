/*
 * Serves the time from one shared override, or from the system clock while none is set.
 */
#include "platform/clock.h"

#include <optional>

namespace platform::clock {

namespace {
std::optional<QDateTime> &fixedNow()
{
    static std::optional<QDateTime> fixed;
    return fixed;
}
} // namespace

QDateTime now()
{
    return fixedNow() ? *fixedNow() : QDateTime::currentDateTime();
}

QDate today()
{
    // Goes through now(), so a frozen clock fixes the date too.
    return now().date();
}

void setNow(const QDateTime &fixed)
{
    fixedNow() = fixed;
}

void reset()
{
    fixedNow().reset();
}

} // namespace platform::clock
