#pragma once
// Chat threads and their messages.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zandel::service {

struct ChatMessage {
    std::string id;
    std::string contentType = "String";
    std::string content;
    bool userSent = false;
    std::int64_t createdAt = 0;
};

struct ChatThread {
    std::string id;
    std::string title;
    std::int64_t createdAt = 0;
    std::int64_t lastSentAt = 0;
    std::vector<ChatMessage> messages; // in conversation order
};

class ChatStore {
public:
    virtual ~ChatStore() = default;

    // The account's threads with their messages, most recent first.
    virtual std::vector<ChatThread> listThreads(const std::string& accountId) = 0;
    virtual void createThread(const std::string& accountId, const std::string& threadId,
                              const std::string& title, std::int64_t now) = 0;
    // The thread with its messages when it belongs to the account.
    virtual std::optional<ChatThread> findThread(const std::string& accountId,
                                                 const std::string& threadId) = 0;
    // Appends messages after the thread's last one and moves its last-sent time,
    // in one transaction; false when the thread is not the account's.
    virtual bool appendMessages(const std::string& accountId, const std::string& threadId,
                                const std::vector<ChatMessage>& messages, std::int64_t now) = 0;
    // Stores a question and reserves the place of its answer right after it, so
    // several questions sent at once are stored as question, answer, question, …
    // Returns the reserved place for storeAnswer; nullopt when the thread is not
    // the account's.
    virtual std::optional<std::int64_t> appendQuestion(const std::string& accountId,
                                                       const std::string& threadId,
                                                       const ChatMessage& question,
                                                       std::int64_t now) = 0;
    // Stores an answer at the place appendQuestion reserved; false when the thread
    // is gone or not the account's.
    virtual bool storeAnswer(const std::string& accountId, const std::string& threadId,
                             const ChatMessage& answer, std::int64_t place, std::int64_t now) = 0;
    virtual bool renameThread(const std::string& accountId, const std::string& threadId,
                              const std::string& title) = 0;
};

} // namespace zandel::service
