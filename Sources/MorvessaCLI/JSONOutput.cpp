#include "MorvessaCLI/JSONOutput.hpp"

#include "MorvessaCLI/StandardOutput.hpp"

namespace morvessa {

std::string jsonText(const nlohmann::json& value) {
    // nlohmann::json keeps object members in a std::map, so keys come out
    // sorted by their bytes at every level; it never escapes "/".
    return value.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::strict);
}

void printJSON(const nlohmann::json& value) {
    std::string text = jsonText(value);
    text.push_back('\n');
    print(text);
}

}  // namespace morvessa
