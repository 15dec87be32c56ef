// Env-file parsing on arbitrary bytes: never crashes, and on UTF-8 text every
// assignment has a trimmed, non-empty name, no line break in name or value, and
// line ends written as CR LF give the same assignments as LF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "MorvessaCLI/Parsing/EnvFile.hpp"
#include "Unicode/Unicode.hpp"

namespace {

bool holdsLineBreak(std::string_view text) {
    for (char32_t c : unicode::scalars(text))
        if ((c >= U'\n' && c <= U'\r') || c == U'\u0085' || c == U'\u2028' || c == U'\u2029') return true;
    return false;
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    morvessa::EnvFile::parse(bytes);

    std::string text = unicode::repairedUTF8(bytes);
    auto pairs = morvessa::EnvFile::parse(text);
    for (const auto& pair : pairs) {
        check(!pair.name.empty());
        check(unicode::trimmed(pair.name) == pair.name);
        check(!holdsLineBreak(pair.name) && !holdsLineBreak(pair.value));
    }

    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    check(morvessa::EnvFile::parse(crlf) == pairs);
    return 0;
}
