/*
 * Tests conversion between local date-times and day counts from midnight of 1899-12-30, where the
 * fraction is the time of day, both ways, for invalid counts and for the current time.
 */
#include "platform/DayCount.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;

TEST(DayCount, ConvertsBothWays) {
    // 2.75 is two days plus 18 hours. For a negative count the whole part goes back while the
    // fraction still counts forward: -1.25 is 1899-12-29 plus 6 hours.
    const struct {
        double days;
        QDateTime local;
    } cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {2.75, QDateTime(QDate(1900, 1, 1), QTime(18, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {40252.5, QDateTime(QDate(2010, 3, 15), QTime(12, 0))},
        {35065 + (13 * 3600 + 45 * 60 + 30.5) / 86400.0,
         QDateTime(QDate(1996, 1, 1), QTime(13, 45, 30, 500))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeFromDayCount(c.days), c.local) << c.days;
        EXPECT_DOUBLE_EQ(DayCountFromDateTime(c.local), c.days) << c.days;
    }
    // A count a hair below midnight rounds to the next day, not to 24:00.
    EXPECT_EQ(DateTimeFromDayCount(1.9999999999), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
}

TEST(DayCount, RejectsCountsOutsideTheCalendar) {
    // Not-a-number, infinity and counts of a trillion days either way all give an invalid
    // date-time.
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e12, -1e12})
        EXPECT_FALSE(DateTimeFromDayCount(bad).isValid()) << bad;
}

TEST(DayCount, NowComesFromTheSystemClock) {
    // A one-second margin on each side absorbs the clock ticking between the calls.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime now = DateTimeFromDayCount(CurrentDayCount());
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime().addSecs(1));
}
