/*
 * Tests the pieces that startup relies on: running work on a thread with a chosen stack size,
 * building the context from a builder's commands, and the script texts that go to WebKit. The
 * cases share no state, so each sets up what it needs and can run alone.
 */
#include "app_builder.h"
#include "app_context.h"
#include "embedded_scripts.h"
#include "oauth_service.h"
#include "shell_service.h"
#include "thread_with_stack.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace zandel {
namespace {

TEST(ContextThread, RunsTheWorkOnAThreadWithAnEightMiBStack) {
    std::size_t stackSize = 0;
    bool otherThread = false;
    const pthread_t caller = pthread_self();
    // A failed ASSERT inside the lambda only leaves the lambda. stackSize and otherThread then
    // keep their starting values, and the checks after the call fail too.
    const bool ran = runOnThreadWithStack([&] {
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        pthread_attr_getstacksize(&attributes, &stackSize);
        pthread_attr_destroy(&attributes);
        otherThread = !pthread_equal(caller, pthread_self());
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(otherThread);
    EXPECT_EQ(stackSize, 8u * 1024 * 1024);
    EXPECT_EQ(kContextThreadStackSize, 8388608u);
}

TEST(ContextThread, ReportsAThreadThatCannotBeCreated) {
    // Staying false proves that a failed start does not fall back to running the work on the
    // calling thread.
    bool ran = false;
    // A stack size below PTHREAD_STACK_MIN cannot be set.
    EXPECT_FALSE(runOnThreadWithStack([&] { ran = true; }, 1));
    EXPECT_FALSE(ran);
}

TEST(AppContext, HoldsTheSettledConfiguration) {
    AppBuilder builder;
    // Stub callbacks are enough: the services are here for the commands they register, which
    // buildAppContext takes below.
    builder.registerService(
        std::make_unique<ShellService>([](const std::string&) { return Done{}; }));
    builder.registerService(std::make_unique<OAuthService>([](const std::string&, const Json&) {}));
    const AppContext context = buildAppContext(AssetStore(), {"'sha256-x'"}, builder.commands());
    const auto& window = context.config.mainWindow;
    EXPECT_EQ(context.config.identifier, "com.velmora.zandel");
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.title, "Zandel");
    EXPECT_EQ(window.width, 850);
    EXPECT_EQ(window.height, 850);
    EXPECT_TRUE(window.resizable && window.decorations);
    EXPECT_EQ(window.startPage, "index.html");
    EXPECT_EQ(context.mainWindowPermissions.windowLabel(), "main");
    // Pins the size of the permission set, so adding or removing a permission has to change this
    // number as well.
    EXPECT_EQ(context.mainWindowPermissions.size(), 91u);
    EXPECT_EQ(context.scriptHashes, std::vector<std::string>{"'sha256-x'"});
}

TEST(EmbeddedScripts, AreTheBridgeRelayAndLinkRuleFiles) {
    const auto bridge = hostBridgeScript();
    const auto relay = bridgeRelayScript();
    const auto links = linkRuleScript();
    EXPECT_NE(bridge.find("__ZANDEL_HOST__"), std::string_view::npos);
    EXPECT_NE(bridge.find("zandel-host-request"), std::string_view::npos);
    EXPECT_NE(relay.find("messageHandlers.zandel.postMessage"), std::string_view::npos);
    EXPECT_TRUE(relay.ends_with("})\n")) << "the relay must stay a function expression";
    EXPECT_NE(links.find("plugin:shell|open"), std::string_view::npos);
    // No NUL inside: the text is handed to WebKit as a C string.
    for (const auto script : {bridge, relay, links}) {
        EXPECT_EQ(script.find('\0'), std::string_view::npos);
        // Reads one element past the view, which is valid only while the text is stored with its
        // terminating NUL.
        EXPECT_EQ(script.data()[script.size()], '\0');
    }
}

} // namespace
} // namespace zandel
