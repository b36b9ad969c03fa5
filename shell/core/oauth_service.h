// plugin:oauth — starts and cancels loopback listeners for the OAuth
// redirect; their events go out through the emitter.
#pragma once

#include "event_callback.h"
#include "host_service.h"
#include "oauth_listener.h"

#include <map>
#include <memory>
#include <vector>

namespace zandel {

class OAuthService : public HostService {
public:
    // `emitter` is called on a listener's thread; it must hand the event
    // to the main thread.
    explicit OAuthService(EventCallback emitter, ListenerLimits limits = {})
        : emitter_(std::move(emitter)), limits_(limits) {}

    void registerCommands(CommandRegistry& registry) override;

private:
    CommandResult start(const std::vector<int>& ports);
    CommandResult cancel(int port);

    EventCallback emitter_;
    ListenerLimits limits_;
    std::map<int, std::unique_ptr<OAuthListener>> listeners_;
};

} // namespace zandel
