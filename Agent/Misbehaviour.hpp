// How the agent can be told to misbehave on chosen requests, so that tests
// reach every path of the client's transport.
//
// A rule is "CASE=MODE": CASE is a request's case name (read, list, item,
// credential, completeItems, status, lock) or "*" for every request, or
// "CASE#N" for only the Nth request of that case (from 1); MODE is
//   late:MS     answer after MS milliseconds
//   never       never answer; keep the connection open until the client goes
//   garbage     answer with bytes that are no JSON
//   empty       answer with an empty frame
//   close       close the connection without answering
//   reply:RAW   answer with RAW as the reply bytes (any answer or refusal)
//   reply-file:PATH  answer with the bytes of the file PATH, read when the
//               rule is given (replies too large or too odd for a command line)
//   truncated   announce the whole answer, send half of it, close
//   drip        send the answer one byte a second
//   twice       send the answer twice
//   oversize    announce a frame one byte over 16 MiB, then wait
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace agent {

struct Misbehaviour {
    enum class Mode { late, never, garbage, empty, close, reply, truncated, drip, twice, oversize };
    Mode mode;
    int milliseconds = 0;  // late
    std::string raw;       // reply, reply-file

    // The rule's mode as written ("late:250", "reply:{...}"), for the log.
    std::string text;
};

class MisbehaviourTable {
public:
    // Adds a "CASE=MODE" rule; false when it does not parse.
    bool add(std::string_view rule);

    // The rule for this request of the case (counted here: each call is one
    // more request), else for its case, else the rule for "*", else none.
    const Misbehaviour* forRequest(std::string_view caseName);

private:
    std::map<std::string, Misbehaviour, std::less<>> rules_;
    std::mutex countsLock_;
    std::map<std::string, int, std::less<>> counts_;
};

}  // namespace agent
