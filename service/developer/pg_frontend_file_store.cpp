/*
 * Keeps the files of frontend builds as rows of one Postgres table, a row for each path of a
 * build. The class holds no cache, so readFile and hasBuild look up what putBuild stored under the
 * same app and build key. It sits in an unnamed namespace, which leaves the factory at the end as
 * the way to get one.
 */
#include "developer/frontend_file_store.h"

#include "store/pg_database.h"

namespace zandel::service {

namespace {

class PgFrontendFileStore final : public FrontendFileStore {
public:
    explicit PgFrontendFileStore(PgDatabase& database) : database_(database) {}

    void putBuild(const std::string& appId, const std::string& build,
                  const std::vector<FrontendFile>& files) override {
        // The delete ignores paths, so files missing from the new list go too: with index.html and
        // old.js stored, a list of just index.html leaves one row. An empty list leaves none, and
        // hasBuild then answers false.
        database_.transaction([&](PgConnection& connection) {
            connection
                .prepare("DELETE FROM developer_frontend_files WHERE app_id = $1 AND build = $2")
                .bindAll(appId, build)
                .run();
            for (const FrontendFile& file : files) {
                connection
                    .prepare("INSERT INTO developer_frontend_files (app_id, build, path, content) "
                             "VALUES ($1, $2, $3, $4)")
                    .bindAll(appId, build, file.path, Blob{file.bytes})
                    .run();
            }
        });
    }

    std::optional<std::string> readFile(const std::string& appId, const std::string& build,
                                        const std::string& path) override {
        return database_.read([&](PgConnection& connection) -> std::optional<std::string> {
            PgStatement query =
                connection.prepare("SELECT content FROM developer_frontend_files "
                                   "WHERE app_id = $1 AND build = $2 AND path = $3");
            query.bindAll(appId, build, path);
            // A row with empty content still counts as found; only a missing row gives nullopt.
            if (!query.step()) {
                return std::nullopt;
            }
            return query.columnBlob(0);
        });
    }

    bool hasBuild(const std::string& appId, const std::string& build) override {
        return database_.read([&](PgConnection& connection) {
            // Asks for a constant and stops at the first row, so no file content is loaded.
            PgStatement query = connection.prepare(
                "SELECT 1 FROM developer_frontend_files WHERE app_id = $1 AND build = $2 LIMIT 1");
            query.bindAll(appId, build);
            return query.step();
        });
    }

    void dropBuild(const std::string& appId, const std::string& build) override {
        database_.read([&](PgConnection& connection) {
            connection
                .prepare("DELETE FROM developer_frontend_files WHERE app_id = $1 AND build = $2")
                .bindAll(appId, build)
                .run();
        });
    }

private:
    // Held by reference, so the database must outlive the store.
    PgDatabase& database_;
};

} // namespace

std::unique_ptr<FrontendFileStore> makePgFrontendFileStore(PgDatabase& database) {
    return std::make_unique<PgFrontendFileStore>(database);
}

} // namespace zandel::service
