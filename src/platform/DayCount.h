#pragma once

#include <QDateTime>

// Date-times as stored in the user database and history files: 8-byte
// floating-point day counts from 30 December 1899, the fraction being the time
// of day. Before that day the whole days count backwards while the fraction
// still counts forwards from midnight (-1.25 is 29 December 1899, 06:00).
namespace platform {

// The day count of a date-time, taken in local time, to the millisecond.
double DayCountFromDateTime(const QDateTime& dateTime);

// The local date-time of a day count; invalid when the count is not a finite
// number or lies outside the years 1 to 9999.
QDateTime DateTimeFromDayCount(double days);

// The system clock now, as a day count.
double CurrentDayCount();

} // namespace platform
