// How the agent can be told to misbehave on chosen requests, so that tests
// reach every path of the client's transport.
//
// A rule is "CASE=MODE": CASE is a request's case name (read, list, item,
// credential, completeItems, status, lock) or "*" for every request; MODE is
//   late:MS     answer after MS milliseconds
//   never       never answer; keep the connection open until the client goes
//   garbage     answer with bytes that are no JSON
//   empty       answer with an empty frame
//   close       close the connection without answering
//   reply:RAW   answer with RAW as the reply bytes (any answer or refusal)
//   truncated   announce the whole answer, send half of it, close
//   drip        send the answer one byte a second
//   twice       send the answer twice
//   oversize    announce a frame one byte over 16 MiB, then wait
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace agent {

struct Misbehaviour {
    enum class Mode { late, never, garbage, empty, close, reply, truncated, drip, twice, oversize };
    Mode mode;
    int milliseconds = 0;  // late
    std::string raw;       // reply

    // The rule's mode as written ("late:250", "reply:{...}"), for the log.
    std::string text;
};

class MisbehaviourTable {
public:
    // Adds a "CASE=MODE" rule; false when it does not parse.
    bool add(std::string_view rule);

    // The rule for the request's case, else the rule for "*", else none.
    const Misbehaviour* forCase(std::string_view caseName) const;

private:
    std::map<std::string, Misbehaviour, std::less<>> rules_;
};

}  // namespace agent
