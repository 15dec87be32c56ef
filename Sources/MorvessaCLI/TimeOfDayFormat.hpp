// The time of day of a point in time, as the user's locale writes it in its
// short time style ("15:04" in German, "3:04 PM" in American English).
#pragma once

#include <string>

#include "CLIProtocol/Date.hpp"

namespace morvessa {

// The ICU locale for formatting times, from the POSIX locale variables: the
// first non-empty one of LC_ALL, LC_TIME and LANG ("de_DE.UTF-8" gives
// "de_DE"). "C" and "POSIX", with or without a character set, and no setting
// at all, give the POSIX English locale "en_US_POSIX". Null means unset.
std::string timeLocaleID(const char* lcAll, const char* lcTime, const char* lang);

// The time of day alone of `when`, in the short time style of the locale
// `localeID` and the time zone `zoneID` (an Olson name such as "UTC").
std::string shortTimeOfDay(Date when, const std::string& localeID, const std::string& zoneID);

// The same in the user's locale (from the environment, as above) and the
// user's time zone: the wall-clock time that the C library gives for TZ in
// any form it accepts (a zone name, ":name", a path, a POSIX rule), or for
// the system's zone when TZ is unset.
std::string shortTimeOfDay(Date when);

}  // namespace morvessa
