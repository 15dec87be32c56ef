// Reading a whole file as UTF-8 text.
#pragma once

#include <cstddef>
#include <string>

namespace morvessa {

// The whole content of the file at `path` as UTF-8 text, without a leading
// byte-order mark. Reads to the end, so pipes and process substitutions work.
// Throws std::system_error with the system's error (ENOENT, EACCES, EISDIR
// and so on), with EFBIG when the file holds more than `maximumSize` bytes
// (read no further than that, so an endless file ends too), and with EILSEQ
// when the bytes are not valid UTF-8.
std::string readUTF8File(const std::string& path, size_t maximumSize);

}  // namespace morvessa
