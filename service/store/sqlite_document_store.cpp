/*
 * Stores an account's documents by name, and separate shared copies of documents under ids of
 * their own. Saving inserts a document or overwrites the one with the same name, so an account
 * holds one document per name. Listing and finding select the same six columns, in the order
 * documentFromRow reads them. A share carries its own title and content in another table, so later
 * saves of the document don't change what sharedDocument returns.
 */
#include "store/database.h"
#include "store/sqlite_stores.h"
#include "store/store_rows.h"

namespace zandel::service {

namespace {

class SqliteDocumentStore final : public DocumentStore {
public:
    explicit SqliteDocumentStore(Database& database) : database_(database) {}

    // Returns the most recently changed documents first. The id settles the order of documents
    // changed at the same time, which keeps the listing stable between calls.
    std::vector<Document> listDocuments(const std::string& accountId) override {
        return database_.read([&](Connection& connection) {
            Statement query = connection.prepare(
                "SELECT id, name, content, source, created_at, updated_at FROM documents "
                "WHERE account_id = ? ORDER BY updated_at DESC, id DESC");
            query.bindAll(accountId);
            std::vector<Document> documents;
            while (query.step()) {
                documents.push_back(documentFromRow(query));
            }
            return documents;
        });
    }

    void saveDocument(const std::string& accountId, const std::string& name,
                      const std::string& content, const std::string& source,
                      std::int64_t now) override {
        // A transaction, so concurrent saves queue for their turn to write.
        database_.transaction([&](Connection& connection) {
            // The conflict clause relies on a unique constraint over account and name. When the
            // name is taken, the content, source and change time are replaced while id and
            // created_at keep their first values. Saving at 10 and again at 20 thus leaves
            // created_at 10 and updated_at 20.
            connection
                .prepare("INSERT INTO documents (account_id, name, content, source, created_at, "
                         "updated_at) VALUES (?, ?, ?, ?, ?, ?) "
                         "ON CONFLICT (account_id, name) DO UPDATE SET content = excluded.content, "
                         "source = excluded.source, updated_at = excluded.updated_at")
                .bindAll(accountId, name, BorrowedText{content}, source, now, now)
                .run();
        });
    }

    std::optional<Document> findDocument(const std::string& accountId,
                                         const std::string& name) override {
        return database_.read([&](Connection& connection) -> std::optional<Document> {
            Statement query = connection.prepare(
                "SELECT id, name, content, source, created_at, updated_at FROM documents "
                "WHERE account_id = ? AND name = ?");
            // Account and name together are unique, so one step is enough to get the document or
            // learn that there is none.
            query.bindAll(accountId, name);
            if (!query.step()) {
                return std::nullopt;
            }
            return documentFromRow(query);
        });
    }

    // The caller supplies the share's id and both of its dates; nothing is generated here.
    void createShare(const std::string& accountId, const SharedDocument& share) override {
        database_.read([&](Connection& connection) {
            connection
                .prepare("INSERT INTO document_shares (id, account_id, title, content, "
                         "creation_date, created_at) VALUES (?, ?, ?, ?, ?, ?)")
                .bindAll(share.id, accountId, share.title, share.content, share.creationDate,
                         share.createdAt)
                .run();
        });
    }

    // Returns false when no share has this id, for instance on a second delete.
    bool deleteShare(const std::string& shareId) override {
        return database_.read([&](Connection& connection) {
            connection.prepare("DELETE FROM document_shares WHERE id = ?").bindAll(shareId).run();
            return connection.changes() == 1;
        });
    }

    // Looks the share up by its id alone, without an account, and gives nullopt for an unknown id.
    std::optional<SharedDocument> sharedDocument(const std::string& shareId) override {
        return database_.read([&](Connection& connection) -> std::optional<SharedDocument> {
            Statement query = connection.prepare(
                "SELECT id, title, content, creation_date, created_at FROM document_shares "
                "WHERE id = ?");
            query.bindAll(shareId);
            if (!query.step()) {
                return std::nullopt;
            }
            // Filled by position: the column order of the query must match the field order of
            // SharedDocument.
            return SharedDocument{query.columnText(0), query.columnText(1), query.columnText(2),
                                  query.columnText(3), query.columnInt(4)};
        });
    }

private:
    Database& database_;
};

} // namespace

std::unique_ptr<DocumentStore> makeSqliteDocumentStore(Database& database) {
    return std::make_unique<SqliteDocumentStore>(database);
}

} // namespace zandel::service
