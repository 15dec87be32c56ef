/*
 * Holds subcommands in slots that are either filled at construction or filled on first use by a
 * builder function. Iteration, indexing and lookup by name all reach a declaration through
 * Slot::get. Slots are shared pointers, so copies of a Subcommands share one build of each
 * declaration.
 */
#include "ArgumentParser/Subcommands.hpp"

#include <mutex>

#include "ArgumentParser/CommandDeclaration.hpp"

namespace argparse {

struct Subcommands::Slot {
    std::string name;
    Builder build = nullptr;
    std::once_flag once;
    std::unique_ptr<CommandDeclaration> built;

    const CommandDeclaration& get() {
        // call_once runs the build once, even when several threads ask at the same time. A slot
        // filled at construction already holds its declaration and never calls build.
        std::call_once(once, [this] {
            if (!built) built = std::make_unique<CommandDeclaration>(build());
        });
        return *built;
    }
};

Subcommands::Subcommands() = default;

Subcommands::Subcommands(std::initializer_list<CommandDeclaration> commands) {
    slots_.reserve(commands.size());
    for (const CommandDeclaration& command : commands) {
        auto slot = std::make_shared<Slot>();
        slot->name = command.name;
        slot->built = std::make_unique<CommandDeclaration>(command);
        slots_.push_back(std::move(slot));
    }
}

Subcommands Subcommands::declared(std::initializer_list<Declared> commands) {
    Subcommands subcommands;
    subcommands.slots_.reserve(commands.size());
    for (const Declared& command : commands) {
        auto slot = std::make_shared<Slot>();
        slot->name = command.name;
        slot->build = command.build;
        subcommands.slots_.push_back(std::move(slot));
    }
    return subcommands;
}

Subcommands::Iterator::reference Subcommands::Iterator::operator*() const { return (*at_)->get(); }

const CommandDeclaration* Subcommands::named(std::string_view name) const {
    for (const auto& slot : slots_) {
        // Compares the stored name, not the declaration's own, so only the matching slot gets
        // built.
        if (slot->name == name) return &slot->get();
    }
    return nullptr;
}

}  // namespace argparse
