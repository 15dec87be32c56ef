#include "MorvessaCLI/TimeOfDayFormat.hpp"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

#include <sys/mman.h>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace morvessa {
namespace {

// ICU 72 can follow a null pointer when an allocation fails while it loads
// a locale's date symbols, instead of reporting the failure. Room for what
// it allocates there (well under a megabyte) is made sure of first, so that
// memory running out near the limit is reported, not a crash.
void ensureRoomForDateFormat() {
    constexpr std::size_t room = 1 << 20;
    void* probe = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) throw std::bad_alloc();
    ::munmap(probe, room);
}

std::string formatted(Date when, const icu::Locale& locale, icu::TimeZone* zone) {
    std::unique_ptr<icu::TimeZone> ownedZone(zone);
    // ICU's objects come from an allocator that answers failure with null.
    if (!ownedZone) throw std::bad_alloc();
    ensureRoomForDateFormat();
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    // ICU falls back to the root locale's patterns, which its data always
    // holds: only memory that ran out leaves it without a format.
    if (!format) throw std::bad_alloc();
    format->adoptTimeZone(ownedZone.release());
    const UDate millis = (when.secondsSinceReferenceDate + Date::referenceDateUnixTime) * 1000.0;
    icu::UnicodeString text;
    format->format(millis, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The zone that the user's clock shows at `when`, as the C library reads TZ
// (or the system's zone when TZ is unset): a fixed offset, the one in force
// at that instant. ICU understands zone names, but not every TZ form that
// the C library does (POSIX rules such as "CET-1CEST,M3.5.0,M10.5.0/3" or
// "<+0545>-5:45"), and its zone data may be older than the system's; taking
// the offset from the C library makes every form show what `date` shows.
icu::TimeZone* userZoneAt(Date when) {
    const double seconds = std::floor(when.secondsSinceReferenceDate + Date::referenceDateUnixTime);
    constexpr double limit = static_cast<double>(std::numeric_limits<std::time_t>::max());
    if (std::isfinite(seconds) && std::fabs(seconds) < limit) {
        const auto instant = static_cast<std::time_t>(seconds);
        std::tm local{};
        ::tzset();
        if (::localtime_r(&instant, &local) != nullptr)
            return new icu::SimpleTimeZone(static_cast<int32_t>(local.tm_gmtoff * 1000), u"localtime");
    }
    // Beyond the years the C library can represent: ICU's reading of TZ.
    return icu::TimeZone::detectHostTimeZone();
}

}  // namespace

std::string timeLocaleID(const char* lcAll, const char* lcTime, const char* lang) {
    std::string_view name;
    for (const char* candidate : {lcAll, lcTime, lang}) {
        if (candidate != nullptr && *candidate != '\0') {
            name = candidate;
            break;
        }
    }
    // The language part ends where a character set (".UTF-8") or a modifier
    // ("@euro") begins.
    const std::string_view language = name.substr(0, name.find_first_of(".@"));
    if (language.empty() || language == "C" || language == "POSIX") return "en_US_POSIX";
    // ICU understands POSIX locale names once canonicalized: the character
    // set is dropped and a modifier becomes a variant.
    return icu::Locale::createCanonical(std::string(name).c_str()).getName();
}

std::string shortTimeOfDay(Date when, const std::string& localeID, const std::string& zoneID) {
    return formatted(when, icu::Locale(localeID.c_str()),
                     icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID)));
}

std::string shortTimeOfDay(Date when) {
    const std::string locale =
        timeLocaleID(std::getenv("LC_ALL"), std::getenv("LC_TIME"), std::getenv("LANG"));
    return formatted(when, icu::Locale(locale.c_str()), userZoneAt(when));
}

}  // namespace morvessa
