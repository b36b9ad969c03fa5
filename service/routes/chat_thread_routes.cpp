// Chat threads: the list with every message, and starting a new thread. The
// streamed answer (send_aichat) lives with the language-model handlers.
#include "core/json_text.h"
#include "core/secrets.h"
#include "core/text.h"
#include "http/router.h"
#include "routes/handler_support.h"
#include "routes/route_groups.h"

namespace zandel::service {

namespace {

// Appends one thread record; written directly because a user's whole history is
// answered in one list.
void appendThread(std::string& out, const ChatThread& thread) {
    out += "{\"ChatID\":";
    appendJsonString(out, thread.id);
    out += ",\"ChatTitle\":";
    appendJsonString(out, thread.title);
    out += ",\"lastDateSent\":";
    appendJsonString(out, isoTimeFromMillis(thread.lastSentAt));
    out += ",\"chats\":[";
    for (std::size_t i = 0; i < thread.messages.size(); ++i) {
        const ChatMessage& message = thread.messages[i];
        out += i == 0 ? "{\"MessageID\":" : ",{\"MessageID\":";
        appendJsonString(out, message.id);
        out += ",\"ContentType\":";
        appendJsonString(out, message.contentType);
        out += ",\"MessageContent\":";
        appendJsonString(out, message.content);
        out += message.userSent ? ",\"userSent\":true}" : ",\"userSent\":false}";
    }
    out += "]}";
}

Response getChatsForUser(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    // Piece by piece as the client reads; each thread is let go once written.
    auto threads = std::make_shared<std::vector<ChatThread>>(
        services.chats->listThreads(std::get<Account>(account).id));
    const std::size_t count = threads->size();
    return pulledListResponse(
        "{\"Chats\":[", count,
        [threads](std::size_t index, std::string& out) {
            appendThread(out, (*threads)[index]);
            (*threads)[index] = ChatThread{};
        },
        "]}");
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
