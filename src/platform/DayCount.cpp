#include "platform/DayCount.h"

#include <cmath>
#include <limits>

namespace platform {
namespace {

constexpr qint64 kMsPerDay = 86'400'000;
// 1 January 1970 as a day count.
constexpr qint64 kUnixEpochDays = 25'569;

QDate Epoch() {
    return QDate(1899, 12, 30);
}

} // namespace

double DayCountFromDateTime(const QDateTime& dateTime) {
    const QDateTime local = dateTime.toLocalTime();
    const double days = static_cast<double>(Epoch().daysTo(local.date()));
    const double fraction = static_cast<double>(local.time().msecsSinceStartOfDay()) / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DateTimeFromDayCount(double days) {
    static const double kFirst = static_cast<double>(Epoch().daysTo(QDate(1, 1, 1)));
    static const double kLast = static_cast<double>(Epoch().daysTo(QDate(9999, 12, 31))) + 1;
    if (!std::isfinite(days) || days <= kFirst - 1 || days >= kLast)
        return {};
    const double whole = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - whole) * kMsPerDay);
    QDate date = Epoch().addDays(static_cast<qint64>(whole));
    if (ms >= kMsPerDay) { // rounded up to the next midnight
        ms -= kMsPerDay;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

double CurrentDayCount() {
    // Asking for the local time reads the time zone each time; the offset from
    // UTC can only change at the turn of a minute, so it is asked for once a
    // minute (per thread) and the clock read as UTC in between.
    thread_local qint64 offsetMinute = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMs = 0;
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 minute = utcMs >= 0 ? utcMs / 60'000 : (utcMs - 59'999) / 60'000;
    if (minute != offsetMinute) {
        offsetMs = qint64{QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc()} * 1000;
        offsetMinute = minute;
    }
    const qint64 localMs = utcMs + offsetMs;
    const qint64 day = localMs >= 0 ? localMs / kMsPerDay : (localMs - (kMsPerDay - 1)) / kMsPerDay;
    const double days = static_cast<double>(day + kUnixEpochDays);
    const double fraction = static_cast<double>(localMs - day * kMsPerDay) / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

} // namespace platform
