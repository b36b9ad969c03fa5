// Dispatches page commands ({cmd, args}) to the registered commands after
// checking them against the window's permissions, and delivers host events
// to the page listeners registered through plugin:event.
#pragma once

#include "commands.h"
#include "event_callback.h"
#include "event_registry.h"
#include "host_service.h"
#include "permissions.h"

#include <memory>
#include <vector>

namespace zandel {

class Bridge {
public:
    // `commands` were registered by `services`, which the bridge keeps
    // alive; `sink` hands an event to the page (on the main thread).
    Bridge(WindowPermissions permissions, CommandRegistry commands,
           std::vector<std::unique_ptr<HostService>> services, EventCallback sink);

    // `message` as posted by the page: {"cmd": "plugin:NAME|command", "args": {...}}.
    CommandResult handleMessage(const Json& message);
    CommandResult invoke(std::string_view cmd, const Json& args);

    // Sends the event to the page when some page handler listens to it.
    void emit(const std::string& event, const Json& payload);
    // The page was replaced: its listeners are gone.
    void pageReplaced() { events_.clear(); }

    const EventRegistry& events() const { return events_; }

private:
    void registerEventCommands();

    WindowPermissions permissions_;
    CommandRegistry commands_;
    std::vector<std::unique_ptr<HostService>> services_;
    EventCallback sink_;
    EventRegistry events_;
};

} // namespace zandel
