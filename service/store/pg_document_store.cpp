/*
 * Stores each account's named documents, and shares that carry their own title and content, in
 * PostgreSQL. Every operation is a single statement, so even the writes go through
 * PgDatabase::read and commit on their own, with no explicit transaction. Documents are addressed
 * by account and name together, shares by their id alone. The database is held by reference and
 * must outlive the store.
 */
#include "store/pg_database.h"
#include "store/pg_stores.h"
#include "store/store_rows.h"

namespace zandel::service {

namespace {

class PgDocumentStore final : public DocumentStore {
public:
    explicit PgDocumentStore(PgDatabase& database) : database_(database) {}

    std::vector<Document> listDocuments(const std::string& accountId) override {
        return database_.read([&](PgConnection& connection) {
            // Latest change first; the id settles ties, so documents 4 and 7 saved at the same
            // moment come back as 7, then 4.
            PgStatement query = connection.prepare(
                "SELECT id, name, content, source, created_at, updated_at FROM documents "
                "WHERE account_id = $1 ORDER BY updated_at DESC, id DESC");
            query.bindAll(accountId);
            std::vector<Document> documents;
            while (query.step()) {
                // documentFromRow reads columns by position, so this SELECT list and the one in
                // findDocument have to stay the same.
                documents.push_back(documentFromRow(query));
            }
            return documents;
        });
    }

    void saveDocument(const std::string& accountId, const std::string& name,
                      const std::string& content, const std::string& source,
                      std::int64_t now) override {
        // One statement: the upsert decides between insert and update atomically.
        database_.read([&](PgConnection& connection) {
            // now is bound twice, for created_at and updated_at, but the update branch leaves
            // created_at alone: a document first saved at 100 and again at 250 ends with 100 and
            // 250. The content is not copied, so the caller's string must stay unchanged until
            // run() returns.
            connection
                .prepare("INSERT INTO documents (account_id, name, content, source, created_at, "
                         "updated_at) VALUES ($1, $2, $3, $4, $5, $6) "
                         "ON CONFLICT (account_id, name) DO UPDATE SET content = excluded.content, "
                         "source = excluded.source, updated_at = excluded.updated_at")
                .bindAll(accountId, name, BorrowedText{content}, source, now, now)
                .run();
        });
    }

    std::optional<Document> findDocument(const std::string& accountId,
                                         const std::string& name) override {
        return database_.read([&](PgConnection& connection) -> std::optional<Document> {
            PgStatement query = connection.prepare(
                "SELECT id, name, content, source, created_at, updated_at FROM documents "
                "WHERE account_id = $1 AND name = $2");
            query.bindAll(accountId, name);
            // No row means that this account has no document of that name, even if another account
            // does.
            if (!query.step()) {
                return std::nullopt;
            }
            return documentFromRow(query);
        });
    }

    void createShare(const std::string& accountId, const SharedDocument& share) override {
        database_.read([&](PgConnection& connection) {
            // Unlike saveDocument this has no conflict clause, so a violated constraint reaches
            // the caller as an exception and an existing share is not overwritten.
            connection
                .prepare("INSERT INTO document_shares (id, account_id, title, content, "
                         "creation_date, created_at) VALUES ($1, $2, $3, $4, $5, $6)")
                .bindAll(share.id, accountId, share.title, BorrowedText{share.content},
                         share.creationDate, share.createdAt)
                .run();
        });
    }

    bool deleteShare(const std::string& shareId) override {
        return database_.read([&](PgConnection& connection) {
            // The affected row count tells a real deletion from an id that was not there, which
            // gives false.
            return connection.prepare("DELETE FROM document_shares WHERE id = $1")
                       .bindAll(shareId)
                       .run() == 1;
        });
    }

    std::optional<SharedDocument> sharedDocument(const std::string& shareId) override {
        return database_.read([&](PgConnection& connection) -> std::optional<SharedDocument> {
            PgStatement query = connection.prepare(
                "SELECT id, title, content, creation_date, created_at FROM document_shares "
                "WHERE id = $1");
            query.bindAll(shareId);
            if (!query.step()) {
                return std::nullopt;
            }
            // Filled by position: the selected columns must follow the field order of
            // SharedDocument.
            return SharedDocument{query.columnText(0), query.columnText(1), query.columnText(2),
                                  query.columnText(3), query.columnInt(4)};
        });
    }

private:
    PgDatabase& database_;
};

} // namespace

std::unique_ptr<DocumentStore> makePgDocumentStore(PgDatabase& database) {
    return std::make_unique<PgDocumentStore>(database);
}

} // namespace zandel::service
