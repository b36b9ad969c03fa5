// Dispatches page commands ({cmd, args}) to the host services after
// checking them against the window's permissions, and delivers host events
// to the page listeners registered through plugin:event.
#pragma once

#include "command_result.h"
#include "event_registry.h"
#include "host_service.h"
#include "permissions.h"

#include <functional>
#include <memory>
#include <vector>

namespace zandel {

// Hands an event to the page (on the main thread).
using EventSink = std::function<void(const std::string& event, const Json& payload)>;

class Bridge {
public:
    Bridge(WindowPermissions permissions, std::vector<std::unique_ptr<HostService>> services,
           EventSink sink);

    // `message` as posted by the page: {"cmd": "plugin:NAME|command", "args": {...}}.
    CommandResult handleMessage(const Json& message);
    CommandResult invoke(std::string_view cmd, const Json& args);

    // Sends the event to the page when some page handler listens to it.
    void emit(const std::string& event, const Json& payload);
    // The page was replaced: its listeners are gone.
    void pageReplaced() { events_.clear(); }

    const EventRegistry& events() const { return events_; }

private:
    CommandResult handleEvent(std::string_view command, const Json& args);

    WindowPermissions permissions_;
    std::vector<std::unique_ptr<HostService>> services_;
    EventSink sink_;
    EventRegistry events_;
};

} // namespace zandel
