/*
 * Keeps an account's chat threads and their messages in two SQLite tables, tied together by the
 * thread id and ordered by a position number. Reading a thread takes two steps, first the thread
 * row and then its messages, which are turned into records by messageFromRow. The methods that add
 * messages run in a transaction and begin by updating the thread's last-sent time for that id and
 * account. If that update matches no row, they stop before inserting anything. A question and its
 * answer are stored by two separate calls, linked by the position that the first one returns.
 */
#include "store/database.h"
#include "store/sqlite_stores.h"
#include "store/store_rows.h"

#include <unordered_map>

namespace zandel::service {

namespace {

class SqliteChatStore final : public ChatStore {
public:
    explicit SqliteChatStore(Database& database) : database_(database) {}

    // Returns the threads with the latest activity first, and the newer thread first where that
    // time is equal. A thread without messages is still listed, with an empty message list.
    std::vector<ChatThread> listThreads(const std::string& accountId) override {
        return database_.read([&](Connection& connection) {
            std::vector<ChatThread> threads;
            // Maps a thread id to its index in the vector. An index stays right when push_back
            // reallocates the vector, where a pointer to an element would not.
            std::unordered_map<std::string, std::size_t> indexById;
            {
                Statement query = connection.prepare(
                    "SELECT id, title, created_at, last_sent_at FROM chat_threads "
                    "WHERE account_id = ? ORDER BY last_sent_at DESC, created_at DESC");
                query.bindAll(accountId);
                while (query.step()) {
                    ChatThread thread;
                    thread.id = query.columnText(0);
                    thread.title = query.columnText(1);
                    thread.createdAt = query.columnInt(2);
                    thread.lastSentAt = query.columnInt(3);
                    // This has to come before the move below, which may leave thread.id empty. The
                    // current size is the index the thread is about to get: 0 for the first, 1 for
                    // the second.
                    indexById.emplace(thread.id, threads.size());
                    threads.push_back(std::move(thread));
                }
            }
            // One query for all messages of the account instead of one per thread.
            Statement messages = connection.prepare(
                "SELECT thread_id, id, content_type, content, user_sent, created_at "
                "FROM chat_messages WHERE account_id = ? ORDER BY thread_id, position");
            messages.bindAll(accountId);
            while (messages.step()) {
                auto found = indexById.find(messages.columnText(0));
                // A message whose thread was not read above is skipped.
                if (found != indexById.end()) {
                    // Column 0 holds the thread id here, so the message's own columns start at 1.
                    // Rows arrive by position within a thread, so appending keeps the messages in
                    // order.
                    threads[found->second].messages.push_back(messageFromRow(messages, 1));
                }
            }
            return threads;
        });
    }

    // Both times start as now, so a new thread sorts by its creation time until a message moves
    // its last-sent time.
    void createThread(const std::string& accountId, const std::string& threadId,
                      const std::string& title, std::int64_t now) override {
        database_.read([&](Connection& connection) {
            connection
                .prepare("INSERT INTO chat_threads (id, account_id, title, created_at, "
                         "last_sent_at) VALUES (?, ?, ?, ?, ?)")
                .bindAll(threadId, accountId, title, now, now)
                .run();
        });
    }

    // Gives nullopt both for an unknown id and for a thread of another account, so the caller
    // can't tell the two apart.
    std::optional<ChatThread> findThread(const std::string& accountId,
                                         const std::string& threadId) override {
        return database_.read([&](Connection& connection) -> std::optional<ChatThread> {
            ChatThread thread;
            {
                Statement query = connection.prepare(
                    "SELECT id, title, created_at, last_sent_at FROM chat_threads "
                    "WHERE id = ? AND account_id = ?");
                query.bindAll(threadId, accountId);
                if (!query.step()) {
                    return std::nullopt;
                }
                thread.id = query.columnText(0);
                thread.title = query.columnText(1);
                thread.createdAt = query.columnInt(2);
                thread.lastSentAt = query.columnInt(3);
            }
            // This query filters by thread id alone, because the query above has already
            // established that the thread belongs to the account.
            Statement messages = connection.prepare(
                "SELECT id, content_type, content, user_sent, created_at FROM chat_messages "
                "WHERE thread_id = ? ORDER BY position");
            messages.bindAll(threadId);
            while (messages.step()) {
                thread.messages.push_back(messageFromRow(messages, 0));
            }
            return thread;
        });
    }

    // Adds the messages in the order given, at consecutive positions after the highest one stored.
    // An empty list still moves the last-sent time and returns true.
    bool appendMessages(const std::string& accountId, const std::string& threadId,
                        const std::vector<ChatMessage>& messages, std::int64_t now) override {
        return database_.transaction([&](Connection& connection) {
            connection
                .prepare("UPDATE chat_threads SET last_sent_at = ? WHERE id = ? AND account_id = ?")
                .bindAll(now, threadId, accountId)
                .run();
            // The count belongs to the update just run, so no other statement may come between
            // them. Zero means that no thread has this id under this account.
            if (connection.changes() != 1) {
                return false;
            }
            std::int64_t position = 0;
            {
                // MAX over no rows is NULL, which COALESCE turns into -1, so the query yields one
                // row even for an empty thread. The first message then gets position 0; with a
                // highest position of 4 the next gets 5.
                Statement last = connection.prepare(
                    "SELECT COALESCE(MAX(position), -1) FROM chat_messages WHERE thread_id = ?");
                last.bindAll(threadId);
                last.step();
                position = last.columnInt(0) + 1;
            }
            for (const ChatMessage& message : messages) {
                connection
                    .prepare("INSERT INTO chat_messages (id, thread_id, account_id, position, "
                             "content_type, content, user_sent, created_at) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                    .bindAll(message.id, threadId, accountId, position++, message.contentType,
                             message.content, message.userSent ? 1 : 0,
                             message.createdAt != 0 ? message.createdAt : now)
                    .run();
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
        return database_.transaction([&](Connection& connection) -> std::optional<std::int64_t> {
            if (!touchThread(connection, accountId, threadId, now)) {
                return std::nullopt;
            }
            Statement last = connection.prepare(
                "SELECT COALESCE(MAX(position), -1) FROM chat_messages WHERE thread_id = ?");
            last.bindAll(threadId);
            last.step();
            const std::int64_t highest = last.columnInt(0);
            // Takes the next free position and adds one more if that is odd. An empty thread has
            // highest -1 and gives 0; highest 1 gives 2; highest 2, a question still without an
            // answer, gives 3 + 1 = 4 and leaves 3 free.
            const std::int64_t position = highest + 1 + ((highest + 1) % 2);
            insertMessage(connection, accountId, threadId, question, position, now);
            // The caller keeps this odd position and passes it to storeAnswer as the place.
            return position + 1;
        });
    }

    // Stores the answer at the place that appendQuestion returned, not at the end of the thread.
    // If a second question goes in at 2 before the answer to the question at 0 arrives, that
    // answer still lands at 1 and reads back between them. Returns false, storing nothing, when
    // the account has no such thread.
    bool storeAnswer(const std::string& accountId, const std::string& threadId,
                     const ChatMessage& answer, std::int64_t place, std::int64_t now) override {
        return database_.transaction([&](Connection& connection) {
            if (!touchThread(connection, accountId, threadId, now)) {
                return false;
            }
            insertMessage(connection, accountId, threadId, answer, place, now);
            return true;
        });
    }

    bool renameThread(const std::string& accountId, const std::string& threadId,
                      const std::string& title) override {
        return database_.read([&](Connection& connection) {
            connection.prepare("UPDATE chat_threads SET title = ? WHERE id = ? AND account_id = ?")
                .bindAll(title, threadId, accountId)
                .run();
            // SQLite counts a matched row even when the new title equals the old one, so false
            // means that the thread was not found for this account.
            return connection.changes() == 1;
        });
    }

private:
    // Moves the thread's last-sent time; false when it is not the account's.
    static bool touchThread(Connection& connection, const std::string& accountId,
                            const std::string& threadId, std::int64_t now) {
        connection
            .prepare("UPDATE chat_threads SET last_sent_at = ? WHERE id = ? AND account_id = ?")
            .bindAll(now, threadId, accountId)
            .run();
        // Reads the count of the update just above; a statement run in between could replace it.
        return connection.changes() == 1;
    }

    // Does not check who owns the thread: callers run touchThread first, within the same
    // transaction. A message with createdAt 0 is stored with now as its time.
    static void insertMessage(Connection& connection, const std::string& accountId,
                              const std::string& threadId, const ChatMessage& message,
                              std::int64_t position, std::int64_t now) {
        connection
            .prepare("INSERT INTO chat_messages (id, thread_id, account_id, position, "
                     "content_type, content, user_sent, created_at) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .bindAll(message.id, threadId, accountId, position, message.contentType,
                     message.content, message.userSent ? 1 : 0,
                     message.createdAt != 0 ? message.createdAt : now)
            .run();
    }

    // Held by reference, so the database must outlive the store.
    Database& database_;
};

} // namespace

std::unique_ptr<ChatStore> makeSqliteChatStore(Database& database) {
    return std::make_unique<SqliteChatStore>(database);
}

} // namespace zandel::service
