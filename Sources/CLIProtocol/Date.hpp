// A point in time: seconds since 2001-01-01T00:00:00Z as a double (negative
// before that instant). Two dates are equal when their second counts are
// exactly equal.
#pragma once

namespace morvessa {

struct Date {
  double secondsSinceReferenceDate = 0;

  // Seconds between 1970-01-01T00:00:00Z and the reference date.
  static constexpr double referenceDateUnixTime = 978307200;

  bool operator==(const Date&) const = default;
};

}  // namespace morvessa
