// The bridge's page-callable commands, each registered once: its name, the
// decoder that turns the page's JSON arguments into a typed value (or an
// "invalid args" error), and the handler that runs it. Permissions for
// plugin commands are derived from these registrations (permissions.h).
#pragma once

#include "json.h"
#include "result.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zandel {

// What a command gives back to the page.
using CommandResult = Result<Json>;

class CommandRegistry {
public:
    // `name` is "plugin:NAME|command"; `decode` checks the arguments (always
    // a JSON object) before `handle` sees them.
    template <typename Args>
    void add(std::string name, std::function<Result<Args>(const Json&)> decode,
             std::function<CommandResult(const Args&)> handle) {
        commands_[std::move(name)] = [decode = std::move(decode),
                                      handle = std::move(handle)](const Json& args) {
            Result<Args> decoded = decode(args);
            if (!decoded)
                return CommandResult(fail(decoded.error()));
            return handle(*decoded);
        };
    }

    bool contains(std::string_view name) const { return commands_.find(name) != commands_.end(); }
    std::vector<std::string> names() const;

    // nullopt-like error when the command is not registered.
    CommandResult run(std::string_view name, const Json& args) const;

private:
    std::map<std::string, std::function<CommandResult(const Json&)>, std::less<>> commands_;
};

} // namespace zandel
