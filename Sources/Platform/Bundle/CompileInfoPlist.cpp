// Build-time tool: compiles an Info.plist into a C++ source that defines the
// list's entries for an executable to carry.
//
//   compile-info-plist INFO_PLIST OUTPUT_CPP
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "Bundle/PropertyListReader.hpp"

namespace {

// A C string literal for any bytes: printable ASCII stays readable, every
// other byte becomes a three-digit octal escape (which never runs into the
// next character, unlike a hexadecimal one).
std::string literal(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: compile-info-plist INFO_PLIST OUTPUT_CPP\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "compile-info-plist: can't read %s\n", argv[1]);
    return 1;
  }
  const auto dictionary = bundle::infoDictionaryFromPropertyList(bytes);
  if (!dictionary) {
    std::fprintf(stderr, "compile-info-plist: %s holds no property-list dictionary\n", argv[1]);
    return 1;
  }

  std::string source =
      "// Compiled from " + std::string(argv[1]) + " by compile-info-plist; do not edit.\n"
      "#include \"Bundle/CompiledInfoPlist.hpp\"\n\n"
      "extern \"C\" const bundle::CompiledInfoEntry bundle_info_entries[] = {\n";
  for (const auto& entry : dictionary->entries()) {
    source += "    {" + literal(entry.key) + ", " + std::to_string(entry.key.size()) + ", ";
    if (entry.text) {
      source += literal(*entry.text) + ", " + std::to_string(entry.text->size());
    } else {
      source += "nullptr, 0";
    }
    source += "},\n";
  }
  // An array can't be empty; the count says how many entries are real.
  if (dictionary->size() == 0) source += "    {\"\", 0, nullptr, 0},\n";
  source += "};\nextern \"C\" const std::size_t bundle_info_entry_count = " +
            std::to_string(dictionary->size()) + ";\n";

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << source;
  out.close();
  if (!out) {
    std::fprintf(stderr, "compile-info-plist: can't write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
