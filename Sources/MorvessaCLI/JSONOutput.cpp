#include "MorvessaCLI/JSONOutput.hpp"

#include "MorvessaCLI/StandardOutput.hpp"

namespace morvessa {
namespace {

// Appends `text` as a JSON string exactly as nlohmann's writer would.
void appendJSONString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    for (unsigned char c : text) {
        if (c >= 0x80) {
            // Beyond ASCII the writer also checks the UTF-8; let it do the
            // whole text, with its error for an ill-formed one.
            out += jsonText(nlohmann::json(text));
            return;
        }
    }
    out += '"';
    size_t plain = 0;  // start of the run of bytes written as themselves
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
        }
    }
    out.append(text, plain);
    out += '"';
}

}  // namespace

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

namespace morvessa {

std::string jsonText(const std::vector<ItemSummary>& items) {
    if (items.empty()) return "[]";
    std::string out;
    out.reserve(items.size() * 128);
    out += "[\n";
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemSummary& item = items[i];
        // The keys in sorted order, as every object of the output has them.
        out += "  {\n    \"id\": ";
        appendJSONString(out, item.id.uuidString());
        out += ",\n    \"kind\": ";
        appendJSONString(out, item.kind.rawValue());
        out += ",\n    \"name\": ";
        appendJSONString(out, item.name);
        if (item.username) {
            out += ",\n    \"username\": ";
            appendJSONString(out, *item.username);
        }
        out += i + 1 < items.size() ? "\n  },\n" : "\n  }\n";
    }
    out += ']';
    return out;
}

void printJSON(const std::vector<ItemSummary>& items) {
    std::string text = jsonText(items);
    text.push_back('\n');
    print(text);
}

}  // namespace morvessa
