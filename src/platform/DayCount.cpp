#include "platform/DayCount.h"

#include <cmath>

namespace platform {
namespace {

constexpr qint64 kMsPerDay = 86'400'000;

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
    return DayCountFromDateTime(QDateTime::currentDateTime());
}

} // namespace platform
