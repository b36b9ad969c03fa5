// The assistant's streamed answer: the user's message is stored, the model's
// answer is relayed word by word as "data: <piece>" lines ending with
// "data: [DONE]", and the whole answer is stored with the thread.
#include "ai/word_pieces.h"
#include "core/log.h"
#include "core/secrets.h"
#include "core/text.h"
#include "http/json_reader.h"
#include "http/router.h"
#include "routes/ai_support.h"
#include "routes/handler_support.h"
#include "routes/route_groups.h"

namespace zandel::service {

namespace {

constexpr std::size_t kMessageByteLimit = 64 * 1024;
constexpr std::size_t kContextMessages = 40;
constexpr std::size_t kContextBytes = 48 * 1024;
constexpr std::size_t kTitleBytes = 60;

const char* const kAssistantPrompt =
    "You are Ilvo, the assistant in the Zandel desktop app. Answer helpfully and concisely. "
    "Your answer is shown as plain text on one line, so write plain sentences without "
    "Markdown, lists or line breaks.";

// What the user sees in place of an answer when the model fails before saying anything.
std::string failureNotice(const LlmResult& result) {
    switch (result.failure) {
    case LlmFailure::TimedOut:
        return "[The language model did not answer in time. Please try again.]";
    case LlmFailure::NotConfigured:
        return kNoModelSentence;
    default:
        return "[The language model could not answer. Please try again.]";
    }
}

// The conversation sent to the model: the prompt, then the thread's latest text
// messages (pictures are left out) within the byte budget, then the new message.
std::vector<LlmMessage> conversation(const ChatThread& thread, const std::string& message) {
    std::vector<LlmMessage> earlier;
    std::size_t bytes = message.size();
    for (auto it = thread.messages.rbegin();
         it != thread.messages.rend() && earlier.size() < kContextMessages; ++it) {
        if (it->contentType == "Image" || it->content.empty()) {
            continue;
        }
        bytes += it->content.size();
        if (bytes > kContextBytes) {
            break;
        }
        earlier.push_back({it->userSent ? "user" : "assistant", it->content, {}});
    }
    std::vector<LlmMessage> messages = {{"system", kAssistantPrompt, {}}};
    messages.insert(messages.end(), earlier.rbegin(), earlier.rend());
    messages.push_back({"user", message, {}});
    return messages;
}

// A thread's title from its first message: one line, cut to a short length.
std::string titleFrom(const std::string& message) {
    std::string line;
    for (char c : message) {
        const bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (space && (line.empty() || line.back() == ' ')) {
            continue;
        }
        line.push_back(space ? ' ' : c);
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return clipUtf8(line, kTitleBytes);
}

std::string trimWhiteSpace(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

ChatMessage newMessage(std::string content, bool userSent, std::int64_t now) {
    ChatMessage message;
    message.id = randomUuid();
    message.contentType = "String";
    message.content = std::move(content);
    message.userSent = userSent;
    message.createdAt = now;
    return message;
}

Response sendAiChat(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    const std::string accountId = std::get<Account>(account).id;
    const auto chatId = nonEmptyHeader(request, "chat-id");
    if (!chatId) {
        return refusal(400, "The chat-id header is missing.");
    }
    const auto parts = request.formParts();
    const FormPart* jsonPart = parts ? findPart(*parts, "json_data") : nullptr;
    if (jsonPart == nullptr) {
        return refusal(400, "The form field json_data is missing.");
    }
    const auto data = readJson(jsonPart->data, request.jsonDepthLimit);
    const auto message = data ? textMember(*data, "Message") : std::nullopt;
    if (!message || trimSpaces(*message).empty()) {
        return refusal(400, "json_data needs a non-empty Message text.");
    }
    if (message->size() > kMessageByteLimit) {
        return refusal(413, "The message is too long.");
    }
    const auto thread = services.chats->findThread(accountId, *chatId);
    if (!thread) {
        return refusal(404, "No chat thread with this chat-id.");
    }
    const std::int64_t now = services.clock->nowMillis();
    if (!services.chats->appendMessages(accountId, *chatId, {newMessage(*message, true, now)},
                                        now)) {
        return refusal(404, "No chat thread with this chat-id.");
    }
    if (thread->title.empty()) {
        services.chats->renameThread(accountId, *chatId, titleFrom(*message));
    }

    std::vector<LlmMessage> messages = conversation(*thread, *message);
    Response response = streamResponse(
        "text/event-stream; charset=utf-8",
        [&services, accountId, chatId = *chatId,
         messages = std::move(messages)](ResponseStream& stream) {
            const LlmClient client = llmClientFor(services);
            if (!client.configured()) {
                log::warn(std::string("send_aichat: ") + kNoModelSentence);
                stream.write(chatDataLine(kNoModelSentence));
                stream.write(kChatStreamEnd);
                return;
            }
            WordPieces pieces;
            bool clientGone = false;
            const LlmResult result = client.stream(messages, [&](std::string_view delta) {
                const std::string piece = pieces.add(delta);
                if (!piece.empty() && !stream.write(chatDataLine(piece))) {
                    clientGone = true;
                    return false;
                }
                return true;
            });
            if (!clientGone) {
                if (const std::string last = pieces.finish(); !last.empty()) {
                    clientGone = !stream.write(chatDataLine(last));
                }
            }
            if (!result.ok() && result.failure != LlmFailure::Cancelled) {
                log::warn("send_aichat: the language model failed: " + result.detail);
                if (!clientGone && result.text.empty()) {
                    stream.write(chatDataLine(failureNotice(result)));
                }
            }
            if (!clientGone) {
                stream.write(kChatStreamEnd);
            }
            // What the model said is kept, also when the answer was cut short.
            const std::string answer = trimWhiteSpace(result.text);
            if (answer.empty()) {
                return;
            }
            try {
                const std::int64_t done = services.clock->nowMillis();
                services.chats->appendMessages(accountId, chatId, {newMessage(answer, false, done)},
                                               done);
                services.credits->record(accountId, "send_aichat", 1.0);
            } catch (const std::exception& error) {
                log::error(std::string("send_aichat: the answer could not be stored: ") +
                           error.what());
            }
        });
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

} // namespace

void registerAiChatRoutes(Router& router) {
    router.add("POST", "/api/send_aichat", sendAiChat);
}

} // namespace zandel::service
