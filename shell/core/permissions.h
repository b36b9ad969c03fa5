// Command permissions. The framework's default sets are fixed tables (their
// commands are granted but answer "not implemented"); every registered
// plugin command "plugin:NAME|command" has the permission "NAME:allow-command"
// (underscores become hyphens). A window is granted a list of these names.
#pragma once

#include "commands.h"

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zandel {

struct PermissionSetDef {
    std::string_view name;
    std::span<const std::string_view> commands;
};

// The framework's nine default sets, in their usual order.
std::span<const PermissionSetDef> coreDefaultSets();

// "plugin:shell|open" -> "shell:allow-open"; "" for other names.
std::string permissionFor(std::string_view command);

// True when a default set contains the command or it is registered.
bool isKnownCommand(std::string_view command, const CommandRegistry& registered);

class WindowPermissions {
public:
    WindowPermissions() = default;
    // Unknown names are ignored; grantedSetsAreValid() reports them.
    WindowPermissions(std::string windowLabel, std::span<const std::string> grants,
                      const CommandRegistry& registered);

    const std::string& windowLabel() const { return label_; }
    bool allows(std::string_view command) const;
    std::size_t size() const { return commands_.size(); }
    bool grantedSetsAreValid() const { return valid_; }

private:
    std::string label_;
    std::set<std::string, std::less<>> commands_;
    bool valid_ = true;
};

} // namespace zandel
