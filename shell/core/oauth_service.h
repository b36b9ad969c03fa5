// plugin:oauth — starts and cancels loopback listeners for the OAuth
// redirect; their events go out through the emitter.
#pragma once

#include "host_service.h"
#include "oauth_listener.h"

#include <functional>
#include <map>
#include <memory>

namespace zandel {

// Called on a listener's thread; must hand the event to the main thread.
using EventEmitter = std::function<void(const std::string& event, const Json& payload)>;

class OAuthService : public HostService {
public:
    explicit OAuthService(EventEmitter emitter, ListenerLimits limits = {})
        : emitter_(std::move(emitter)), limits_(limits) {}

    std::string_view plugin() const override { return "oauth"; }
    bool implements(std::string_view command) const override {
        return command == "start" || command == "cancel";
    }
    CommandResult handle(std::string_view command, const Json& args) override;

private:
    CommandResult start(const Json& args);
    CommandResult cancel(const Json& args);

    EventEmitter emitter_;
    ListenerLimits limits_;
    std::map<int, std::unique_ptr<OAuthListener>> listeners_;
};

} // namespace zandel
