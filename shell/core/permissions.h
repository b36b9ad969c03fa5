// Command permissions: named sets of bridge commands, and the commands a
// window has been granted.
#pragma once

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

// Every permission set the host knows, the core defaults first.
std::span<const PermissionSetDef> knownPermissionSets();

// The definition of a named set, or nullptr.
const PermissionSetDef* findPermissionSet(std::string_view name);

// True when some known set contains the command.
bool isKnownCommand(std::string_view command);

class WindowPermissions {
public:
    WindowPermissions() = default;
    // Unknown set names are ignored; grantedSetsAreValid() reports them.
    WindowPermissions(std::string windowLabel, std::span<const std::string> setNames);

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
