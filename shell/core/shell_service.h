// plugin:shell — hands addresses allowed by the URL rule to the system
// browser (or mail/phone handler).
#pragma once

#include "host_service.h"

#include <functional>
#include <string>

namespace zandel {

// Opens a URI with the desktop's default handler.
using UriLauncher = std::function<Status(const std::string& uri)>;

class ShellService : public HostService {
public:
    explicit ShellService(UriLauncher launcher) : launcher_(std::move(launcher)) {}

    void registerCommands(CommandRegistry& registry) override;

    // Opens the normalized form of `url` when the URL rule allows it.
    CommandResult open(const std::string& url);

private:
    UriLauncher launcher_;
};

} // namespace zandel
