// Any item name, turned into a bash word, must leave no shell character
// unescaped and carry no control or format character, whichever path reads
// the name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MorvessaCLI/Parsing/BashCompletion.hpp"
#include "Unicode/Unicode.hpp"

namespace {

bool isASCIILetterOrDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Names reach the tool as JSON strings, so they are well-formed UTF-8.
    const std::string name = unicode::repairedUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto word = morvessa::BashCompletion::word(name);
    // The shortcut for ASCII names gives what the general path gives.
    if (word != morvessa::BashCompletion::wordByCharacters(name)) std::abort();
    if (!word) return 0;

    if (!unicode::isValidUTF8(*word) || word->size() < name.size()) std::abort();
    for (char32_t c : unicode::scalars(*word))
        if (unicode::isControlOrFormat(c)) std::abort();
    // Every ASCII byte that bash could read as syntax is escaped.
    for (size_t i = 0; i < word->size(); ++i) {
        unsigned char c = static_cast<unsigned char>((*word)[i]);
        if (c == '\\') {
            ++i;  // the escaped character's first byte
            continue;
        }
        if (c < 0x80 && !isASCIILetterOrDigit(c)) std::abort();
    }
    return 0;
}
