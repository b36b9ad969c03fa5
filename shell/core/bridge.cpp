#include "bridge.h"

#include "args.h"

namespace zandel {

namespace {

// Largest whole number a page can send exactly as a JSON number.
constexpr std::int64_t kMaxSafeInteger = 9007199254740991;

} // namespace

Bridge::Bridge(WindowPermissions permissions, std::vector<std::unique_ptr<HostService>> services,
               EventSink sink)
    : permissions_(std::move(permissions)), services_(std::move(services)), sink_(std::move(sink)) {
}

CommandResult Bridge::handleMessage(const Json& message) {
    const std::string* cmd = stringMember(message, "cmd");
    if (!cmd)
        return CommandResult::failure("invalid message: `cmd` must be a string");
    const Json* args = message.find("args");
    if (!args || args->isNull())
        return invoke(*cmd, Json(Json::Object{}));
    return invoke(*cmd, *args);
}

CommandResult Bridge::invoke(std::string_view cmd, const Json& args) {
    if (!isKnownCommand(cmd))
        return CommandResult::failure("unknown command " + std::string(cmd));
    if (!permissions_.allows(cmd))
        return CommandResult::failure("command " + std::string(cmd) + " not allowed on window " +
                                      permissions_.windowLabel());
    if (!args.isObject())
        return CommandResult::failure("invalid args for " + std::string(cmd) +
                                      ": expected an object");

    // Known commands all have the form "plugin:NAME|command".
    const auto bar = cmd.find('|');
    const auto plugin = cmd.substr(7, bar - 7);
    const auto command = cmd.substr(bar + 1);
    if (plugin == "event")
        return handleEvent(command, args);
    for (const auto& service : services_) {
        if (service->plugin() == plugin && service->implements(command))
            return service->handle(command, args);
    }
    return CommandResult::failure("not implemented");
}

CommandResult Bridge::handleEvent(std::string_view command, const Json& args) {
    const std::string* event = stringMember(args, "event");
    if (command == "listen") {
        const Json* target = args.find("target");
        const auto handler = integerMember(args, "handler", 0, kMaxSafeInteger);
        if (!event || !isValidEventName(*event) || !target || !stringMember(*target, "kind") ||
            !handler)
            return CommandResult::failure("invalid args for event listen: expected `event` (a "
                                          "valid name), `target` {kind} and `handler` (an id)");
        events_.listen(*event, static_cast<std::uint64_t>(*handler));
        return CommandResult::success(Json(static_cast<double>(*handler)));
    }
    if (command == "unlisten") {
        const auto id = integerMember(args, "eventId", 0, kMaxSafeInteger);
        if (!event || !isValidEventName(*event) || !id)
            return CommandResult::failure(
                "invalid args for event unlisten: expected `event` and `eventId`");
        events_.unlisten(*event, static_cast<std::uint64_t>(*id));
        return CommandResult::success();
    }
    return CommandResult::failure("not implemented");
}

void Bridge::emit(const std::string& event, const Json& payload) {
    if (events_.hasListeners(event))
        sink_(event, payload);
}

} // namespace zandel
