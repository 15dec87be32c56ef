/*
 * Reads the vault file once into a Vault: the whole file is read as text and parsed as JSON, the
 * optional top-level keys are copied, and each entry of "items" becomes a VaultItem through
 * readItem. Any JSON parse or type error is rethrown as a VaultFileError prefixed with the path,
 * so callers need to catch only that one type.
 */
#include "VaultFile.hpp"

#include <chrono>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace agent {

namespace {

using nlohmann::json;

// An absent key and a JSON null both give nullopt; a present value that is not a string throws a
// json exception, which readVaultFile rewraps.
std::optional<std::string> optionalText(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>();
}

// Converts the wall clock to seconds since the Date reference moment by subtracting that moment's
// Unix time from the current Unix time.
morvessa::Date now() {
    using namespace std::chrono;
    double unix = duration<double>(system_clock::now().time_since_epoch()).count();
    return morvessa::Date{unix - morvessa::Date::referenceDateUnixTime};
}

// The id, kind and name keys are required, since at() throws when one is missing; urls and fields
// may be left out, and a field's "secret" defaults to false.
VaultItem readItem(const json& object) {
    auto idText = object.at("id").get<std::string>();
    auto id = morvessa::UUID::fromString(idText);
    if (!id) throw VaultFileError("item id is not a UUID: " + idText);
    auto kindText = object.at("kind").get<std::string>();
    auto kind = morvessa::ItemKind::fromRawValue(kindText);
    if (!kind) throw VaultFileError("unknown item kind: " + kindText);

    VaultItem item{morvessa::ItemSummary(*id, object.at("name").get<std::string>(), *kind,
                                         optionalText(object, "username")),
                   {}, {}};
    if (auto urls = object.find("urls"); urls != object.end()) item.urls = urls->get<std::vector<std::string>>();
    if (auto fields = object.find("fields"); fields != object.end()) {
        for (const auto& field : *fields) {
            item.fields.push_back({field.at("name").get<std::string>(), field.at("value").get<std::string>(),
                                   field.value("secret", false)});
        }
    }
    return item;
}

}  // namespace

Vault readVaultFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw VaultFileError("cannot open " + path);
    std::stringstream text;
    text << file.rdbuf();
    try {
        json document = json::parse(text.str());
        Vault vault;
        vault.account = optionalText(document, "account");
        vault.sshAuthSock = optionalText(document, "sshAuthSock");
        if (auto until = document.find("authorizedUntil"); until != document.end() && !until->is_null()) {
            vault.authorizedUntil = morvessa::Date{until->get<double>()};
        }
        // Checked after "authorizedUntil", so when both keys are present the relative one wins;
        // for example, 600 gives the start time plus ten minutes.
        if (auto seconds = document.find("authorizedForSeconds"); seconds != document.end()) {
            vault.authorizedUntil = morvessa::Date{now().secondsSinceReferenceDate + seconds->get<double>()};
        }
        // A missing "items" key gives a vault with no items.
        for (const auto& item : document.value("items", json::array())) vault.items.push_back(readItem(item));
        return vault;
    } catch (const json::exception& e) {
        throw VaultFileError(path + ": " + e.what());
    }
}

}  // namespace agent
