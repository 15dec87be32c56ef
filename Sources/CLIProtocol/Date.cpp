/*
 * Formats a Date as a UTC ISO 8601 timestamp in whole seconds, splitting Unix time into calendar
 * day and time of day with std::chrono.
 */
#include "CLIProtocol/Date.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace morvessa {

std::string Date::iso8601() const {
  using namespace std::chrono;
  // Drops the fraction toward the earlier second, before 1970 too: 0.9 gives 2001-01-01T00:00:00Z.
  const double unixSeconds = std::floor(secondsSinceReferenceDate + referenceDateUnixTime);
  const auto seconds = sys_seconds{std::chrono::seconds{static_cast<long long>(unixSeconds)}};
  const auto day = floor<days>(seconds);
  const year_month_day date{day};
  const hh_mm_ss time{seconds - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

}  // namespace morvessa
