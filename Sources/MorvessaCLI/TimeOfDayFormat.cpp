#include "MorvessaCLI/TimeOfDayFormat.hpp"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace morvessa {
namespace {

std::string formatted(Date when, const icu::Locale& locale, icu::TimeZone* zone) {
    std::unique_ptr<icu::TimeZone> ownedZone(zone);
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    if (!format) throw std::runtime_error("Can't format a time for locale " + std::string(locale.getName()));
    format->adoptTimeZone(ownedZone.release());
    const UDate millis = (when.secondsSinceReferenceDate + Date::referenceDateUnixTime) * 1000.0;
    icu::UnicodeString text;
    format->format(millis, text);
    std::string out;
    text.toUTF8String(out);
    return out;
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
    // The host zone comes from TZ when it is set, else from /etc/localtime.
    return formatted(when, icu::Locale(locale.c_str()), icu::TimeZone::detectHostTimeZone());
}

}  // namespace morvessa
