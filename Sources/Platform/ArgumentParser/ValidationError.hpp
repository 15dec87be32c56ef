// The error a command throws for a bad argument. Thrown from a command's
// validation step it is reported with that command's usage; thrown from its
// run, with the root command's usage. Either way: status 64.
#pragma once

#include <exception>
#include <string>

namespace argparse {

class ValidationError : public std::exception {
public:
    explicit ValidationError(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace argparse
