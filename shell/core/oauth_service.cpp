/*
 * Turns two page commands into operations on a map of loopback listeners keyed by port. Each
 * command is registered with a decoder that checks the JSON arguments and yields the typed value
 * its handler takes. start answers with the port under which it stored the listener, and cancel
 * needs that same port to find it again.
 */
#include "oauth_service.h"

#include "args.h"

namespace zandel {

namespace {

constexpr std::size_t kMaxPorts = 64;

Result<std::vector<int>> decodeStart(const Json& args) {
    const Json* config = findMember(args, "config");
    const Json* ports = config ? findMember(*config, "ports") : nullptr;
    // The order matters: a missing `config` or `ports` leaves a null pointer, which must be ruled
    // out before is_array(). A list of 65 ports gets the same message as an empty one.
    if (!ports || !ports->is_array() || ports->empty() || ports->size() > kMaxPorts)
        return fail(
            "invalid args for oauth start: `config.ports` must be a non-empty list of ports");
    std::vector<int> list;
    for (const Json& port : *ports) {
        const auto value = integerValue(port, 1, 65535);
        if (!value)
            return fail(
                "invalid args for oauth start: ports must be whole numbers from 1 to 65535");
        list.push_back(static_cast<int>(*value));
    }
    return list;
}

Result<int> decodeCancel(const Json& args) {
    const auto port = integerMember(args, "port", 1, 65535);
    if (!port)
        return fail("invalid args for oauth cancel: `port` must be a whole number from 1 to 65535");
    return static_cast<int>(*port);
}

} // namespace

void OAuthService::registerCommands(CommandRegistry& registry) {
    registry.add<std::vector<int>>("plugin:oauth|start", decodeStart,
                                   [this](const std::vector<int>& ports) { return start(ports); });
    registry.add<int>("plugin:oauth|cancel", decodeCancel,
                      [this](const int& port) { return cancel(port); });
}

CommandResult OAuthService::start(const std::vector<int>& ports) {
    // Listeners that already received their callback are done; forget them.
    std::erase_if(listeners_, [](const auto& item) { return item.second->finished(); });

    auto listener = OAuthListener::start(ports, emitter_, limits_);
    if (!listener)
        return fail(listener.error());
    const int port = (*listener)->port();
    // The caller gave a list, so the key is the port the listener reports. Assigning to a key
    // already present destroys the listener held there.
    listeners_[port] = std::move(*listener);
    return Json(port);
}

CommandResult OAuthService::cancel(int port) {
    // A finished listener stays in the map until the next start, so until then its port can still
    // be cancelled.
    auto it = listeners_.find(port);
    if (it == listeners_.end())
        return fail("no loopback listener on port " + std::to_string(port));
    it->second->stop();
    listeners_.erase(it);
    return Json();
}

} // namespace zandel
