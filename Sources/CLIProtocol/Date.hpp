// A point in time: seconds since 2001-01-01T00:00:00Z as a double (negative
// before that instant). Two dates are equal when their second counts are
// exactly equal.
#pragma once

#include <string>

namespace morvessa {

struct Date {
  double secondsSinceReferenceDate = 0;

  // Seconds between 1970-01-01T00:00:00Z and the reference date.
  static constexpr double referenceDateUnixTime = 978307200;

  // ISO 8601 in UTC without a fraction, e.g. "2026-12-17T04:10:15Z".
  std::string iso8601() const;

  bool operator==(const Date&) const = default;
};

}  // namespace morvessa
