/*
 * Checks which commands a window may call and what the bridge does with a call. The permission
 * tests build WindowPermissions from set names and a registry filled by the services, then ask it
 * about single commands. The bridge tests build a Bridge through makeBridge, feed it whole
 * messages with handleMessage or a name and args with invoke, and compare the result with what the
 * Recorder saw. The launcher and the event sink write to that Recorder by reference, so each test
 * declares it before the bridge and it is destroyed after it.
 */
#include "app_builder.h"
#include "app_config.h"
#include "bridge.h"
#include "oauth_service.h"
#include "permissions.h"
#include "shell_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace zandel {
namespace {

// The commands the program registers: the shell and OAuth services.
CommandRegistry registeredCommands() {
    CommandRegistry registry;
    // Both services are locals that end with this function while the registry is returned, so the
    // result serves for looking up names and granting permissions, not for running commands.
    ShellService shell([](const std::string&) { return Done{}; });
    OAuthService oauth([](const std::string&, const Json&) {});
    shell.registerCommands(registry);
    oauth.registerCommands(registry);
    return registry;
}

// The name is cut at the bar: "plugin:window|is_always_on_top" has the plugin `window` and the
// command `is_always_on_top`, whose underscores become hyphens after "allow-". A missing "plugin:"
// prefix, an empty plugin, an empty command or a missing bar gives the empty string instead of a
// partial permission.
TEST(Permissions, PluginPermissionsAreDerivedFromCommandNames) {
    EXPECT_EQ(permissionFor("plugin:shell|open"), "shell:allow-open");
    EXPECT_EQ(permissionFor("plugin:oauth|start"), "oauth:allow-start");
    EXPECT_EQ(permissionFor("plugin:window|is_always_on_top"), "window:allow-is-always-on-top");
    for (const char* malformed : {"shell|open", "plugin:|open", "plugin:shell|", "plugin:shell"})
        EXPECT_EQ(permissionFor(malformed), "") << malformed;
}

// Ties the granted total to its parts, so a command added to a default set or registered by a
// service changes a number here and has to be entered on purpose.
TEST(Permissions, MainWindowIsGrantedTheDefaultsAndThreePluginCommands) {
    const AppConfig config = defaultAppConfig();
    const CommandRegistry registered = registeredCommands();
    const WindowPermissions main(config.mainWindow.label, config.mainWindow.permissionSets,
                                 registered);
    EXPECT_EQ(main.windowLabel(), "main");
    EXPECT_TRUE(main.grantedSetsAreValid());
    // 91 is the 88 commands of the default sets plus shell open, oauth start and oauth cancel,
    // which come from the registry.
    EXPECT_EQ(main.size(), 91u);

    std::size_t defaults = 0;
    std::vector<std::size_t> sizes;
    for (const auto& set : coreDefaultSets()) {
        defaults += set.commands.size();
        sizes.push_back(set.commands.size());
        for (const auto command : set.commands)
            EXPECT_TRUE(main.allows(command)) << command;
    }
    for (const auto& command : registered.names())
        EXPECT_TRUE(main.allows(command)) << command;
    EXPECT_EQ(defaults, 88u);
    // The sizes are compared in the order of coreDefaultSets(), so reordering the sets fails as
    // well. They add up to the total above: 7 + 4 + 5 + 22 + 8 + 1 + 11 + 4 + 26 = 88.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{7, 4, 5, 22, 8, 1, 11, 4, 26}));

    for (const char* granted : {"plugin:shell|open", "plugin:oauth|start", "plugin:oauth|cancel",
                                "plugin:event|listen", "plugin:app|version"})
        EXPECT_TRUE(main.allows(granted)) << granted;
    // Names match exactly: a trailing space or another letter case is enough to be refused, and so
    // is the empty name.
    for (const char* refused :
         {"plugin:fs|read", "plugin:shell|execute", "plugin:shell|open ", "PLUGIN:SHELL|OPEN", ""})
        EXPECT_FALSE(main.allows(refused)) << refused;
}

// One unknown name makes grantedSetsAreValid() false but does not void the others: the four
// commands counted here come from core:event:default, and "fs:allow-everything" adds none.
TEST(Permissions, UnknownSetNamesAreReported) {
    const std::vector<std::string> sets = {"core:event:default", "fs:allow-everything"};
    const WindowPermissions window("main", sets, registeredCommands());
    EXPECT_FALSE(window.grantedSetsAreValid());
    EXPECT_EQ(window.size(), 4u);
}

// Records what the services were asked to do.
struct Recorder {
    // URIs in the order the launcher got them, including those whose launch then failed, since the
    // push comes before the error is returned.
    std::vector<std::string> opened;
    // When set, the launcher answers with this error. It is read at each launch, so a test can set
    // it after the bridge was built.
    std::optional<std::string> launchError;
    // Event name and payload, the payload as JSON text; a string payload therefore carries its
    // quotes.
    std::vector<std::pair<std::string, std::string>> delivered;
};

// Wires the real services to `rec` and grants the window just the sets passed in. `rec` is
// captured by reference and must outlive the returned bridge.
std::unique_ptr<Bridge> makeBridge(Recorder& rec, std::vector<std::string> sets) {
    AppBuilder builder;
    builder.registerService(std::make_unique<ShellService>([&rec](const std::string& uri) {
        rec.opened.push_back(uri);
        // Both arms are turned into Status because the conditional operator needs one common type.
        return rec.launchError ? Status(fail(*rec.launchError)) : Status(Done{});
    }));
    builder.registerService(std::make_unique<OAuthService>([](const std::string&, const Json&) {}));
    // The permissions are worked out from the builder's registry, so this has to come before
    // takeCommands() hands that registry over.
    WindowPermissions permissions("main", sets, builder.commands());
    CommandRegistry commands = builder.takeCommands();
    return std::make_unique<Bridge>(std::move(permissions), std::move(commands),
                                    builder.takeServices(),
                                    [&rec](const std::string& event, const Json& payload) {
                                        rec.delivered.emplace_back(event, toJsonText(payload));
                                    });
}

std::unique_ptr<Bridge> makeMainBridge(Recorder& rec) {
    return makeBridge(rec, defaultAppConfig().mainWindow.permissionSets);
}

Json message(const char* text) {
    // The parse result is dereferenced without a check, so `text` must be valid JSON. Messages
    // that are wrong in shape but valid as JSON are what the tests below need.
    return *parseJson(text);
}

struct RefusedCase {
    const char* message;
    const char* errorStart;
};

// Covers the different points at which a message can be turned down. A name nobody registered is
// "unknown" even though it is not granted either, while a registered name without its grant is
// "not allowed". Granted commands then fail on their arguments: `args` must be an object, the
// event name may not hold a space, the target needs a kind, and the handler must be a whole number
// that is not negative, so 1.5 and -1 are refused.
TEST(Bridge, RefusesUnknownUngrantedAndMalformedCommandsWithoutEffect) {
    Recorder rec;
    auto bridge = makeBridge(rec, {"core:event:default"}); // shell:allow-open not granted
    const RefusedCase cases[] = {
        {R"({"cmd":"plugin:fs|read","args":{}})", "unknown command plugin:fs|read"},
        {R"({"cmd":"plugin:shell|open","args":{"path":"https://x"}})",
         "command plugin:shell|open not allowed on window main"},
        {R"({"args":{}})", "invalid message"},
        {R"({"cmd":42})", "invalid message"},
        {R"({"cmd":"plugin:event|listen","args":[1]})", "invalid args"},
        {R"({"cmd":"plugin:event|listen","args":"x"})", "invalid args"},
        {R"({"cmd":"plugin:event|listen","args":{"event":"a","target":{"kind":"Any"}}})",
         "invalid args"},
        {R"({"cmd":"plugin:event|listen","args":{"event":"a b","target":{"kind":"Any"},"handler":1}})",
         "invalid args"},
        {R"({"cmd":"plugin:event|listen","args":{"event":"a","target":{},"handler":1}})",
         "invalid args"},
        {R"({"cmd":"plugin:event|listen","args":{"event":"a","target":{"kind":"Any"},"handler":1.5}})",
         "invalid args"},
        {R"({"cmd":"plugin:event|listen","args":{"event":"a","target":{"kind":"Any"},"handler":-1}})",
         "invalid args"},
        {R"({"cmd":"plugin:event|unlisten","args":{"event":"a"}})", "invalid args"},
        {R"({"cmd":"plugin:event|emit","args":{}})", "not implemented"},
    };
    for (const auto& c : cases) {
        const CommandResult result = bridge->handleMessage(message(c.message));
        EXPECT_FALSE(result) << c.message;
        // Only the start is compared, which leaves the rest of the error text free to name the
        // detail.
        EXPECT_TRUE(result.error().starts_with(c.errorStart))
            << c.message << " -> " << result.error();
    }
    EXPECT_TRUE(rec.opened.empty());
    // Several refused listen calls name the event "a"; none of them may have left a listener
    // behind.
    EXPECT_FALSE(bridge->events().hasListeners("a"));
}

// These commands pass the permission check through the default sets, so the error must be the one
// for a missing implementation and not "not allowed".
TEST(Bridge, GrantedButUnimplementedCommandsAnswerNotImplemented) {
    Recorder rec;
    auto bridge = makeMainBridge(rec);
    for (const char* cmd : {"plugin:app|version", "plugin:window|title", "plugin:tray|new",
                            "plugin:menu|popup", "plugin:event|emit_to"}) {
        const auto result = bridge->invoke(cmd, Json::object());
        EXPECT_FALSE(result) << cmd;
        EXPECT_EQ(result.error(), "not implemented") << cmd;
    }
}

// The https, mailto and tel links pass; the javascript and file schemes, an https URL without a
// host, a path that is not a string and a missing path are refused before the launcher is called.
TEST(Bridge, ShellOpenHandsOnlyAllowedUrlsToTheLauncher) {
    Recorder rec;
    auto bridge = makeMainBridge(rec);
    const std::pair<const char*, bool> cases[] = {
        {R"({"path":"https://example.com/a?b#c"})", true},
        {R"({"path":"mailto:someone@example.com"})", true},
        {R"({"path":"tel:123"})", true},
        {R"x({"path":"javascript:alert(1)"})x", false},
        {R"({"path":"file:///etc/passwd"})", false},
        {R"({"path":"https://"})", false},
        {R"({"path":7})", false},
        {R"({})", false},
    };
    for (const auto& [args, allowed] : cases) {
        const auto result = bridge->invoke("plugin:shell|open", message(args));
        EXPECT_EQ(result.ok(), allowed) << args << " " << (result ? "" : result.error());
        if (allowed) {
            // Success carries no data: the page gets JSON null.
            EXPECT_TRUE(result->is_null());
        }
    }
    // Comparing the whole list shows two things at once: no refused URL reached the launcher, and
    // the allowed ones arrived unchanged and in order.
    EXPECT_EQ(rec.opened, (std::vector<std::string>{"https://example.com/a?b#c",
                                                    "mailto:someone@example.com", "tel:123"}));

    // From here the launcher fails. The URL itself is allowed, so the error the page receives must
    // contain the launcher's own text.
    rec.launchError = "Operation not supported";
    const auto failed = bridge->invoke("plugin:shell|open", message(R"({"path":"https://x"})"));
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.error().find("Operation not supported"), std::string::npos);
}

// Follows one listener through its life. The handler number given to listen comes back as the
// result and is the eventId that unlisten takes, here 7.
TEST(Bridge, EventsReachThePageOnlyWhileListened) {
    Recorder rec;
    auto bridge = makeMainBridge(rec);
    bridge->emit("oauth://url", Json("http://early"));
    EXPECT_TRUE(rec.delivered.empty());

    const auto listened = bridge->handleMessage(message(
        R"({"cmd":"plugin:event|listen","args":{"event":"oauth://url","target":{"kind":"Any"},"handler":7}})"));
    ASSERT_TRUE(listened) << listened.error();
    EXPECT_EQ(*listened, Json(7));

    bridge->emit("oauth://url", Json("http://localhost:3000/?code=1"));
    // A listener is bound to its event name, so this second event leaves the count at one.
    bridge->emit("oauth://invalid-url", Json("no listener for this one"));
    ASSERT_EQ(rec.delivered.size(), 1u);
    EXPECT_EQ(rec.delivered[0].first, "oauth://url");
    EXPECT_EQ(rec.delivered[0].second, R"("http://localhost:3000/?code=1")");

    const auto unlistened = bridge->handleMessage(
        message(R"({"cmd":"plugin:event|unlisten","args":{"event":"oauth://url","eventId":7}})"));
    ASSERT_TRUE(unlistened) << unlistened.error();
    bridge->emit("oauth://url", Json("http://late"));
    EXPECT_EQ(rec.delivered.size(), 1u);

    // A replaced page takes its listeners with it.
    ASSERT_TRUE(bridge->invoke("plugin:event|listen",
                               message(R"({"event":"x","target":{"kind":"Any"},"handler":1})")));
    // The listener on "x" was accepted just above, so an unchanged count after the next emit is
    // due to this call alone.
    bridge->pageReplaced();
    bridge->emit("x", Json());
    EXPECT_EQ(rec.delivered.size(), 1u);
}

// Start needs config.ports to be a non-empty array of whole numbers that are possible ports: 0 and
// 70000 are out of range, 30.5 is not whole and "3000" is a string. Every start case fails this
// check, so the test opens no listener.
TEST(Bridge, OAuthStartValidatesItsArguments) {
    Recorder rec;
    auto bridge = makeMainBridge(rec);
    for (const char* args : {R"({})", R"({"config":{}})", R"({"config":{"ports":[]}})",
                             R"({"config":{"ports":"3000"}})", R"({"config":{"ports":[0]}})",
                             R"({"config":{"ports":[70000]}})", R"({"config":{"ports":[30.5]}})",
                             R"({"config":{"ports":["3000"]}})"}) {
        const auto result = bridge->invoke("plugin:oauth|start", message(args));
        EXPECT_FALSE(result) << args;
        EXPECT_TRUE(result.error().starts_with("invalid args")) << args << " " << result.error();
    }
    for (const char* args : {R"({})", R"({"port":"1"})", R"({"port":-4})"}) {
        const auto result = bridge->invoke("plugin:oauth|cancel", message(args));
        EXPECT_FALSE(result) << args;
        EXPECT_TRUE(result.error().starts_with("invalid args")) << args << " " << result.error();
    }
    // Port 1 is a valid argument, so cancel gets past validation and reports that nothing listens
    // there, an error of its own and not "invalid args".
    const auto none = bridge->invoke("plugin:oauth|cancel", message(R"({"port":1})"));
    EXPECT_FALSE(none);
    EXPECT_EQ(none.error(), "no loopback listener on port 1");
}

} // namespace
} // namespace zandel
