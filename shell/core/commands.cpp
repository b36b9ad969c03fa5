/*
 * Lists command names in the map's sorted order and runs a command through its stored
 * decode-then-handle wrapper, turning an absent name into an error.
 */
#include "commands.h"

namespace zandel {

std::vector<std::string> CommandRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, command] : commands_)
        out.push_back(name);
    return out;
}

CommandResult CommandRegistry::run(std::string_view name, const Json& args) const {
    const auto it = commands_.find(name);
    if (it == commands_.end())
        return fail("not implemented");
    return it->second(args);
}

} // namespace zandel
