#include "ArgumentParser/CompletionShell.hpp"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <wchar.h>

#include <mutex>
#include <string_view>

namespace argparse {

namespace {

std::mutex lock;
AskingShell recorded;

}  // namespace

AskingShell askingShell() {
    std::lock_guard<std::mutex> guard(lock);
    return recorded;
}

AskingShellRecord::AskingShellRecord(AskingShell shell) {
    std::lock_guard<std::mutex> guard(lock);
    recorded = std::move(shell);
}

AskingShellRecord::~AskingShellRecord() {
    std::lock_guard<std::mutex> guard(lock);
    recorded = AskingShell{};
}

bool localeCharsetJoinsASCII() {
    // A locale that cannot be loaded is C to the shell as well: one byte,
    // one character.
    locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return false;
    // Asked of the charset itself rather than of its name: does any byte
    // above 0x7F make one character with a printable ASCII byte after it?
    locale_t previous = ::uselocale(locale);
    // A one-byte charset and UTF-8 never join: the common case asks no more.
    const bool mayJoin = MB_CUR_MAX > 1 && std::string_view(::nl_langinfo_l(CODESET, locale)) != "UTF-8";
    bool joins = false;
    for (int high = 0x80; high <= 0xFF && mayJoin && !joins; ++high) {
        for (int ascii = 0x21; ascii <= 0x7E && !joins; ++ascii) {
            const char pair[2] = {static_cast<char>(high), static_cast<char>(ascii)};
            mbstate_t state{};
            wchar_t character;
            joins = ::mbrtowc(&character, pair, 2, &state) == 2;
        }
    }
    ::uselocale(previous);
    ::freelocale(locale);
    return joins;
}

std::optional<CompletionShell> completionShellNamed(const std::string& name) {
    if (name == "zsh") return CompletionShell::zsh;
    if (name == "bash") return CompletionShell::bash;
    if (name == "fish") return CompletionShell::fish;
    return std::nullopt;
}

}  // namespace argparse
