// The wire form of one call: frames of a 4-byte big-endian length followed by
// that many bytes. Shared by the client connection and by agents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xpc {

// A frame longer than this is a broken connection, never a reply.
inline constexpr std::uint32_t maxFrameLength = 16u * 1024u * 1024u;

// The name of the one operation that agents export.
inline constexpr std::string_view sendReplySelector = "send:reply:";

// The 4-byte header followed by the bytes.
std::string encodeFrame(std::string_view bytes);

enum class IOStatus {
    ok,
    endOfStream,  // the peer closed before all bytes arrived
    failed,       // a read or write error, or a frame over the limit
    woken,        // wakeFd became readable: the caller asked to stop
};

// Both functions wait with poll() on `fd` and, when wakeFd >= 0, on wakeFd as
// well, so that another thread can interrupt them. They work on blocking and
// non-blocking sockets; writes never raise SIGPIPE.
IOStatus writeAll(int fd, std::string_view bytes, int wakeFd = -1);
IOStatus readExactly(int fd, char* buffer, std::size_t count, int wakeFd = -1);

// Reads one whole frame into `bytes`. A length over maxFrameLength fails
// without reading the body.
IOStatus readFrame(int fd, std::string& bytes, int wakeFd = -1);

}  // namespace xpc
