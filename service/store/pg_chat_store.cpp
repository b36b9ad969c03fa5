/*
 * Keeps chat threads and their messages in PostgreSQL, running each operation on a connection that
 * the shared PgDatabase passes to its callback. Operations that add messages run in a transaction
 * and begin with touchThread, which checks ownership and locks the thread before a position is
 * read or a row inserted. Message order rests on the position column: appendQuestion returns the
 * odd place that storeAnswer later fills. Reads fetch thread rows first and then attach the
 * messages in position order.
 */
#include "store/pg_database.h"
#include "store/pg_stores.h"
#include "store/store_rows.h"

#include <unordered_map>

namespace zandel::service {

namespace {

// The order of these parameters must match the bindAll call in insertMessage, which fills $1 to $8
// by place.
constexpr const char* kInsertMessageSql =
    "INSERT INTO chat_messages (id, thread_id, account_id, position, content_type, content, "
    "user_sent, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)";

// Writers of a thread first move its last-sent time: that UPDATE locks the thread
// row until commit, so a second writer of the same thread (on any instance) waits
// and then reads the positions the first one stored.
constexpr const char* kTouchThreadSql =
    "UPDATE chat_threads SET last_sent_at = $1 WHERE id = $2 AND account_id = $3";

// A thread without messages yields -1, so that adding one gives 0 as its first position.
constexpr const char* kHighestPositionSql =
    "SELECT COALESCE(MAX(position), -1) FROM chat_messages WHERE thread_id = $1";

class PgChatStore final : public ChatStore {
public:
    explicit PgChatStore(PgDatabase& database) : database_(database) {}

    // Threads come back with the latest activity first. Their rows are loaded in final order, then
    // the messages are handed out through a map from thread id to index.
    std::vector<ChatThread> listThreads(const std::string& accountId) override {
        return database_.read([&](PgConnection& connection) {
            std::vector<ChatThread> threads;
            // Holds indexes rather than pointers, since push_back may move the threads to new
            // storage.
            std::unordered_map<std::string, std::size_t> indexById;
            {
                PgStatement query = connection.prepare(
                    "SELECT id, title, created_at, last_sent_at FROM chat_threads "
                    "WHERE account_id = $1 ORDER BY last_sent_at DESC, created_at DESC");
                query.bindAll(accountId);
                while (query.step()) {
                    ChatThread thread;
                    thread.id = query.columnText(0);
                    thread.title = query.columnText(1);
                    thread.createdAt = query.columnInt(2);
                    thread.lastSentAt = query.columnInt(3);
                    // The size before the push is the index this thread is about to get. It must
                    // be recorded before the move below, which may empty thread.id.
                    indexById.emplace(thread.id, threads.size());
                    threads.push_back(std::move(thread));
                }
            }
            // One query for all messages of the account instead of one per thread.
            PgStatement messages = connection.prepare(
                "SELECT thread_id, id, content_type, content, user_sent, created_at "
                "FROM chat_messages WHERE account_id = $1 ORDER BY thread_id, position");
            messages.bindAll(accountId);
            while (messages.step()) {
                auto found = indexById.find(messages.columnText(0));
                // A message whose thread was not loaded is skipped. Message fields start at column
                // 1 here, after the thread id; the query in findThread has no thread id and starts
                // at 0.
                if (found != indexById.end()) {
                    threads[found->second].messages.push_back(messageFromRow(messages, 1));
                }
            }
            return threads;
        });
    }

    // Both times start at now, so a thread without messages takes its place in listThreads by its
    // creation.
    void createThread(const std::string& accountId, const std::string& threadId,
                      const std::string& title, std::int64_t now) override {
        database_.read([&](PgConnection& connection) {
            connection
                .prepare("INSERT INTO chat_threads (id, account_id, title, created_at, "
                         "last_sent_at) VALUES ($1, $2, $3, $4, $5)")
                .bindAll(threadId, accountId, title, now, now)
                .run();
        });
    }

    // Only the first query checks the account; the message query filters by thread alone and so
    // must stay behind it. An unknown thread and one of another account both give nullopt.
    std::optional<ChatThread> findThread(const std::string& accountId,
                                         const std::string& threadId) override {
        return database_.read([&](PgConnection& connection) -> std::optional<ChatThread> {
            ChatThread thread;
            {
                PgStatement query = connection.prepare(
                    "SELECT id, title, created_at, last_sent_at FROM chat_threads "
                    "WHERE id = $1 AND account_id = $2");
                query.bindAll(threadId, accountId);
                if (!query.step()) {
                    return std::nullopt;
                }
                thread.id = query.columnText(0);
                thread.title = query.columnText(1);
                thread.createdAt = query.columnInt(2);
                thread.lastSentAt = query.columnInt(3);
            }
            PgStatement messages = connection.prepare(
                "SELECT id, content_type, content, user_sent, created_at FROM chat_messages "
                "WHERE thread_id = $1 ORDER BY position");
            messages.bindAll(threadId);
            while (messages.step()) {
                thread.messages.push_back(messageFromRow(messages, 0));
            }
            return thread;
        });
    }

    // Numbers the messages in the given order from one above the highest stored: after positions 0
    // to 3, two messages get 4 and 5. An empty list stores nothing but still moves the last-sent
    // time.
    bool appendMessages(const std::string& accountId, const std::string& threadId,
                        const std::vector<ChatMessage>& messages, std::int64_t now) override {
        return database_.transaction([&](PgConnection& connection) {
            if (!touchThread(connection, accountId, threadId, now)) {
                return false;
            }
            std::int64_t position = highestPosition(connection, threadId) + 1;
            for (const ChatMessage& message : messages) {
                insertMessage(connection, accountId, threadId, message, position++, now);
            }
            return true;
        });
    }

    // Questions stand at even positions above every stored message; the odd
    // position after a question belongs to its answer (left empty when none came).
    std::optional<std::int64_t> appendQuestion(const std::string& accountId,
                                               const std::string& threadId,
                                               const ChatMessage& question,
                                               std::int64_t now) override {
        return database_.transaction([&](PgConnection& connection) -> std::optional<std::int64_t> {
            if (!touchThread(connection, accountId, threadId, now)) {
                return std::nullopt;
            }
            const std::int64_t highest = highestPosition(connection, threadId);
            // Rounds the next free position up to an even one. A highest of -1 gives 0 and 1 gives
            // 2; a highest of 2, a question still unanswered, gives 3 + 1 = 4, which keeps 3 free
            // for its answer.
            const std::int64_t position = highest + 1 + ((highest + 1) % 2);
            insertMessage(connection, accountId, threadId, question, position, now);
            return position + 1;
        });
    }

    // Runs in its own transaction, so other questions may have been stored since this one. The
    // place is therefore taken as given and not computed from the highest position, which would
    // put the answer behind a later question.
    bool storeAnswer(const std::string& accountId, const std::string& threadId,
                     const ChatMessage& answer, std::int64_t place, std::int64_t now) override {
        return database_.transaction([&](PgConnection& connection) {
            if (!touchThread(connection, accountId, threadId, now)) {
                return false;
            }
            insertMessage(connection, accountId, threadId, answer, place, now);
            return true;
        });
    }

    // Leaves the last-sent time alone, so renaming does not reorder the list. Setting the same
    // title again still counts as one matched row and returns true.
    bool renameThread(const std::string& accountId, const std::string& threadId,
                      const std::string& title) override {
        return database_.read([&](PgConnection& connection) {
            return connection
                       .prepare("UPDATE chat_threads SET title = $1 WHERE id = $2 AND "
                                "account_id = $3")
                       .bindAll(title, threadId, accountId)
                       .run() == 1;
        });
    }

private:
    // Moves the thread's last-sent time; false when it is not the account's.
    static bool touchThread(PgConnection& connection, const std::string& accountId,
                            const std::string& threadId, std::int64_t now) {
        return connection.prepare(kTouchThreadSql).bindAll(now, threadId, accountId).run() == 1;
    }

    static std::int64_t highestPosition(PgConnection& connection, const std::string& threadId) {
        PgStatement last = connection.prepare(kHighestPositionSql);
        last.bindAll(threadId);
        // An aggregate without GROUP BY yields exactly one row, so the result of step needs no
        // check.
        last.step();
        return last.columnInt(0);
    }

    static void insertMessage(PgConnection& connection, const std::string& accountId,
                              const std::string& threadId, const ChatMessage& message,
                              std::int64_t position, std::int64_t now) {
        // The content is bound as a view, not a copy, which holds because the message outlives
        // this whole expression. A message with createdAt 0 is stored with now as its time.
        connection.prepare(kInsertMessageSql)
            .bindAll(message.id, threadId, accountId, position, message.contentType,
                     BorrowedText{message.content}, message.userSent ? 1 : 0,
                     message.createdAt != 0 ? message.createdAt : now)
            .run();
    }

    PgDatabase& database_;
};

} // namespace

std::unique_ptr<ChatStore> makePgChatStore(PgDatabase& database) {
    return std::make_unique<PgChatStore>(database);
}

} // namespace zandel::service
