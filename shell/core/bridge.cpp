/*
 * Carries a page message from JSON to a command's result: handleMessage() picks out the name and
 * arguments, invoke() checks them, and the registry decodes and runs them. The bridge adds two
 * commands of its own, listen and unlisten, which write the same event registry that emit() reads.
 * An event therefore reaches the sink only while a page handler is registered under its exact
 * name.
 */
#include "bridge.h"

#include "args.h"

namespace zandel {

namespace {

struct ListenArgs {
    std::string event;
    std::uint64_t handler = 0;
};

struct UnlistenArgs {
    std::string event;
    std::uint64_t eventId = 0;
};

Result<ListenArgs> decodeListen(const Json& args) {
    const std::string* event = stringMember(args, "event");
    const Json* target = findMember(args, "target");
    const auto handler = integerMember(args, "handler", 0, kMaxSafeInteger);
    // `target` has to be there with a string `kind`, but it is not kept: listeners are stored by
    // event name alone.
    if (!event || !isValidEventName(*event) || !target || !stringMember(*target, "kind") ||
        !handler)
        return fail("invalid args for event listen: expected `event` (a valid name), `target` "
                    "{kind} and `handler` (an id)");
    return ListenArgs{*event, static_cast<std::uint64_t>(*handler)};
}

Result<UnlistenArgs> decodeUnlisten(const Json& args) {
    const std::string* event = stringMember(args, "event");
    const auto id = integerMember(args, "eventId", 0, kMaxSafeInteger);
    if (!event || !isValidEventName(*event) || !id)
        return fail("invalid args for event unlisten: expected `event` and `eventId`");
    return UnlistenArgs{*event, static_cast<std::uint64_t>(*id)};
}

} // namespace

Bridge::Bridge(WindowPermissions permissions, CommandRegistry commands,
               std::vector<std::unique_ptr<HostService>> services, EventCallback sink)
    : permissions_(std::move(permissions)), commands_(std::move(commands)),
      services_(std::move(services)), sink_(std::move(sink)) {
    // The handlers added here capture `this`, so the bridge must not be moved once it is
    // constructed.
    registerEventCommands();
}

void Bridge::registerEventCommands() {
    commands_.add<ListenArgs>("plugin:event|listen", decodeListen, [this](const ListenArgs& args) {
        events_.listen(args.event, args.handler);
        // The handler id doubles as the event id: listening with handler 7 answers 7, and unlisten
        // with `eventId` 7 removes it.
        return CommandResult(Json(args.handler));
    });
    commands_.add<UnlistenArgs>("plugin:event|unlisten", decodeUnlisten,
                                [this](const UnlistenArgs& args) {
                                    // The returned bool is dropped, so removing an id that was not
                                    // registered still succeeds with null.
                                    events_.unlisten(args.event, args.eventId);
                                    return CommandResult(Json());
                                });
}

CommandResult Bridge::handleMessage(const Json& message) {
    const std::string* cmd = stringMember(message, "cmd");
    if (!cmd)
        return fail("invalid message: `cmd` must be a string");
    const Json* args = findMember(message, "args");
    // Missing and null arguments both become {}, while an array or a string goes on to invoke()
    // and is refused there.
    if (!args || args->is_null())
        return invoke(*cmd, Json::object());
    return invoke(*cmd, *args);
}

CommandResult Bridge::invoke(std::string_view cmd, const Json& args) {
    if (!isKnownCommand(cmd, commands_))
        return fail("unknown command " + std::string(cmd));
    if (!permissions_.allows(cmd))
        return fail("command " + std::string(cmd) + " not allowed on window " +
                    permissions_.windowLabel());
    if (!args.is_object())
        return fail("invalid args for " + std::string(cmd) + ": expected an object");
    return commands_.run(cmd, args);
}

void Bridge::emit(const std::string& event, const Json& payload) {
    if (events_.hasListeners(event))
        sink_(event, payload);
}

} // namespace zandel
