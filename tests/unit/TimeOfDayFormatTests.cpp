/*
 * Checks that timeLocaleID takes the first non-empty of its LC_ALL, LC_TIME and LANG arguments,
 * drops the codeset after the dot, and gives en_US_POSIX when all three are unset or empty or when
 * the chosen value is C, POSIX or C.UTF-8. shortTimeOfDay then formats hour and minute for a
 * locale and a time zone.
 */
#include <gtest/gtest.h>

#include <string>

#include "MorvessaCLI/TimeOfDayFormat.hpp"

using namespace morvessa;

namespace {

TEST(TimeLocaleID, FirstNonEmptyOfLcAllLcTimeLang) {
    struct Case {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        std::string locale;
    } cases[] = {
        {"de_DE.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8", "de_DE"},
        {nullptr, "en_US.UTF-8", "fr_FR.UTF-8", "en_US"},
        {"", "", "fr_FR.UTF-8", "fr_FR"},
        {nullptr, nullptr, "ja_JP.eucJP", "ja_JP"},
        {nullptr, nullptr, "en_GB", "en_GB"},
        {nullptr, nullptr, nullptr, "en_US_POSIX"},
        {"", "", "", "en_US_POSIX"},
        {"C", "de_DE.UTF-8", nullptr, "en_US_POSIX"},
        {"POSIX", nullptr, nullptr, "en_US_POSIX"},
        {nullptr, "C.UTF-8", "de_DE.UTF-8", "en_US_POSIX"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeLocaleID(c.lcAll, c.lcTime, c.lang), c.locale)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcTime ? c.lcTime : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST(TimeLocaleID, ModifierKeepsTheLanguage) {
    // Only the first five characters are compared, so this checks just that the language and
    // region survive the `@euro` modifier.
    EXPECT_EQ(timeLocaleID("de_DE.UTF-8@euro", nullptr, nullptr).substr(0, 5), "de_DE");
}

std::string utcTime(const char* locale, Date when) { return shortTimeOfDay(when, locale, "UTC"); }

TEST(ShortTimeOfDay, HoursAndMinutesInTheLocalesStyle) {
    // Date counts seconds from a reference date, so the Unix time is shifted by
    // `referenceDateUnixTime`.
    const Date at{1797520000.0 - Date::referenceDateUnixTime};  // 2026-12-17 15:06:40 UTC
    EXPECT_EQ(utcTime("de_DE", at), "15:06");
    EXPECT_EQ(utcTime("en_US", at), "3:06\u202FPM");
    EXPECT_EQ(utcTime("en_US_POSIX", at), "3:06\u202FPM");
    // Tokyo is nine hours ahead of UTC, so 15:06 becomes 00:06 on the following day.
    EXPECT_EQ(shortTimeOfDay(at, "de_DE", "Asia/Tokyo"), "00:06");  // the next day there
}

TEST(ShortTimeOfDay, MorningAndDatesBeforeTheReferenceDate) {
    EXPECT_EQ(utcTime("en_US_POSIX", Date{0}), "12:00\u202FAM");
    // One second before the reference date shows the previous day's 23:59, so the time rounds
    // down, not toward zero. Likewise 59.9 seconds drops its seconds and stays at 00:00.
    EXPECT_EQ(utcTime("de_DE", Date{-1}), "23:59");
    EXPECT_EQ(utcTime("de_DE", Date{59.9}), "00:00");
}

}  // namespace
