// Chat threads: the list with every message, and starting a new thread. The
// streamed answer (send_aichat) lives with the language-model handlers.
#include "core/secrets.h"
#include "core/text.h"
#include "http/router.h"
#include "routes/handler_support.h"
#include "routes/route_groups.h"

namespace zandel::service {

namespace {

nlohmann::json threadJson(const ChatThread& thread) {
    nlohmann::json messages = nlohmann::json::array();
    for (const ChatMessage& message : thread.messages) {
        messages.push_back({{"MessageID", message.id},
                            {"ContentType", message.contentType},
                            {"MessageContent", message.content},
                            {"userSent", message.userSent}});
    }
    return {{"ChatID", thread.id},
            {"ChatTitle", thread.title},
            {"lastDateSent", isoTimeFromMillis(thread.lastSentAt)},
            {"chats", std::move(messages)}};
}

Response getChatsForUser(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    nlohmann::json threads = nlohmann::json::array();
    for (const ChatThread& thread : services.chats->listThreads(std::get<Account>(account).id)) {
        threads.push_back(threadJson(thread));
    }
    return jsonResponse({{"Chats", std::move(threads)}});
}

Response startAiChat(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    const std::string threadId = randomIdentifier();
    // The title stays empty until the first message names the thread.
    services.chats->createThread(std::get<Account>(account).id, threadId, "",
                                 services.clock->nowMillis());
    return jsonResponse({{"ChatID", threadId}});
}

} // namespace

void registerChatThreadRoutes(Router& router) {
    router.add("GET", "/api/get_chats_for_user", getChatsForUser);
    router.add("POST", "/api/start_aichat", startAiChat);
}

} // namespace zandel::service
