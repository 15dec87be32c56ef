// The subcommands of a command, in their declared order. They are given
// either built, or by name with a function that builds each one the first
// time it is needed: a command line names one subcommand, and building all
// the others (their texts, arguments and completions) would be start-up time
// spent for nothing. Help, the dump and completion scripts, which show every
// subcommand, build them all.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace argparse {

struct CommandDeclaration;

class Subcommands {
    struct Slot;

public:
    using Builder = CommandDeclaration (*)();
    struct Declared {
        std::string name;  // the name of the command that `build` returns
        Builder build;
    };

    Subcommands();
    Subcommands(std::initializer_list<CommandDeclaration> commands);
    // Subcommands built on first use.
    static Subcommands declared(std::initializer_list<Declared> commands);

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CommandDeclaration;
        using difference_type = std::ptrdiff_t;
        using pointer = const CommandDeclaration*;
        using reference = const CommandDeclaration&;

        Iterator() = default;
        explicit Iterator(const std::shared_ptr<Slot>* at) : at_(at) {}
        reference operator*() const;
        pointer operator->() const { return &**this; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const std::shared_ptr<Slot>* at_ = nullptr;
    };

    Iterator begin() const { return Iterator(slots_.data()); }
    Iterator end() const { return Iterator(slots_.data() + slots_.size()); }
    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    const CommandDeclaration& operator[](std::size_t index) const { return *Iterator(slots_.data() + index); }

    // The subcommand called `name`, building no other; nullptr when there is none.
    const CommandDeclaration* named(std::string_view name) const;

private:
    // Shared by copies: a built declaration never changes.
    std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace argparse
