// plugin:shell — hands addresses allowed by the URL rule to the system
// browser (or mail/phone handler).
#pragma once

#include "host_service.h"

#include <functional>
#include <optional>
#include <string>

namespace zandel {

// Opens a URI with the desktop's default handler; returns an error text on failure.
using UriLauncher = std::function<std::optional<std::string>(const std::string& uri)>;

class ShellService : public HostService {
public:
    explicit ShellService(UriLauncher launcher) : launcher_(std::move(launcher)) {}

    std::string_view plugin() const override { return "shell"; }
    bool implements(std::string_view command) const override { return command == "open"; }
    CommandResult handle(std::string_view command, const Json& args) override;

    // Opens `url` when the URL rule allows it; used for links too.
    CommandResult open(const std::string& url);

private:
    UriLauncher launcher_;
};

} // namespace zandel
