#include "oauth_service.h"

#include "args.h"

#include <vector>

namespace zandel {

namespace {

constexpr std::size_t kMaxPorts = 64;

} // namespace

CommandResult OAuthService::handle(std::string_view command, const Json& args) {
    if (command == "start")
        return start(args);
    if (command == "cancel")
        return cancel(args);
    return CommandResult::failure("not implemented");
}

CommandResult OAuthService::start(const Json& args) {
    const Json* config = args.find("config");
    const Json* ports = config ? config->find("ports") : nullptr;
    if (!ports || !ports->isArray() || ports->asArray().empty() ||
        ports->asArray().size() > kMaxPorts)
        return CommandResult::failure(
            "invalid args for oauth start: `config.ports` must be a non-empty list of ports");
    std::vector<int> list;
    for (const Json& port : ports->asArray()) {
        const auto value = integerValue(port, 1, 65535);
        if (!value)
            return CommandResult::failure(
                "invalid args for oauth start: ports must be whole numbers from 1 to 65535");
        list.push_back(static_cast<int>(*value));
    }

    // Listeners that already received their callback are done; forget them.
    std::erase_if(listeners_, [](const auto& item) { return item.second->finished(); });

    auto result = OAuthListener::start(list, emitter_, limits_);
    if (!result.listener)
        return CommandResult::failure(result.error);
    const int port = result.listener->port();
    listeners_[port] = std::move(result.listener);
    return CommandResult::success(Json(port));
}

CommandResult OAuthService::cancel(const Json& args) {
    const auto port = integerMember(args, "port", 1, 65535);
    if (!port)
        return CommandResult::failure(
            "invalid args for oauth cancel: `port` must be a whole number from 1 to 65535");
    auto it = listeners_.find(static_cast<int>(*port));
    if (it == listeners_.end())
        return CommandResult::failure("no loopback listener on port " + std::to_string(*port));
    it->second->stop();
    listeners_.erase(it);
    return CommandResult::success();
}

} // namespace zandel
