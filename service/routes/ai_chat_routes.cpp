// The assistant's streamed answer: the user's message is stored with a place
// kept for its answer, the model's text is relayed through the model relay as
// "data: <JSON string>" lines ending with "data: [DONE]", and the whole answer
// is stored exactly as the model wrote it. An answer cut mid-way ends the stream
// without "[DONE]" (the page reports a failed transmission) and is not stored.
#include "ai/chat_pieces.h"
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
    "Your answer is rendered as GitHub Flavored Markdown: use headings, lists, tables and "
    "fenced code blocks with a language name where they help, and write formulas as TeX "
    "between $…$ (inline) or $$…$$ (on lines of their own).";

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
    const auto answerPlace =
        services.chats->appendQuestion(accountId, *chatId, newMessage(*message, true, now), now);
    if (!answerPlace) {
        return refusal(404, "No chat thread with this chat-id.");
    }
    if (thread->title.empty()) {
        services.chats->renameThread(accountId, *chatId, titleFrom(*message));
    }

    std::vector<LlmMessage> messages = conversation(*thread, *message);
    Response response = asyncStreamResponse(
        "text/event-stream; charset=utf-8",
        [&services, accountId, chatId = *chatId, place = *answerPlace,
         messages = std::move(messages)](std::shared_ptr<AsyncStream> stream) {
            if (!llmSettingsFromConfig(services.config).configured()) {
                log::warn(std::string("send_aichat: ") + kNoModelSentence);
                stream->write(chatPieceLine(kNoModelSentence));
                stream->write(kChatStreamEnd);
                stream->finish();
                return;
            }
            auto pieces = std::make_shared<ChatPieces>();
            relayModelStream(
                services, messages, stream,
                [pieces](std::string_view delta) { return pieces->add(delta); },
                [&services, accountId, chatId, place, pieces](const LlmResult& result,
                                                              AsyncStream& out) {
                    if (result.failure == LlmFailure::Cancelled) {
                        out.abort(); // the page is gone (or the service stops): nothing to store
                        return;
                    }
                    if (!result.ok()) {
                        log::warn("send_aichat: the language model failed: " + result.detail);
                        if (!result.text.empty()) {
                            // Cut mid-way: no "[DONE]", so the page shows a failed
                            // transmission; a partial answer is not stored as a whole one.
                            out.abort();
                            return;
                        }
                        out.write(chatPieceLine(failureNotice(result)));
                        out.write(kChatStreamEnd);
                        out.finish();
                        return;
                    }
                    out.write(pieces->finish());
                    // Stored before the stream ends, exactly as the model wrote it.
                    if (!isBlank(result.text)) {
                        const std::int64_t done = services.clock->nowMillis();
                        services.chats->storeAnswer(
                            accountId, chatId, newMessage(result.text, false, done), place, done);
                        services.credits->record(accountId, "send_aichat", 1.0);
                    }
                    out.write(kChatStreamEnd);
                    out.finish();
                });
        });
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back(kAnswerPiecesHeader, kAnswerPiecesJson);
    return response;
}

} // namespace

void registerAiChatRoutes(Router& router) {
    router.add("POST", "/api/send_aichat", sendAiChat);
}

} // namespace zandel::service
