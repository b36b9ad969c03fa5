/*
 * Keeps the files of frontend builds as rows of one SQLite table, found by app, build and path.
 * Nothing is held in memory between calls, so a build stored by putBuild is there for the next
 * readFile or hasBuild, and gone after dropBuild. Callers reach the class through the factory at
 * the end and see only the FrontendFileStore interface.
 */
#include "developer/frontend_file_store.h"

#include "store/database.h"

namespace zandel::service {

namespace {

class SqliteFrontendFileStore final : public FrontendFileStore {
public:
    explicit SqliteFrontendFileStore(Database& database) : database_(database) {}

    void putBuild(const std::string& appId, const std::string& build,
                  const std::vector<FrontendFile>& files) override {
        database_.transaction([&](Connection& connection) {
            // Clears all paths of the build before the inserts, so a file the new build no longer
            // has does not linger. An empty list therefore has the same effect as dropBuild.
            connection
                .prepare("DELETE FROM developer_frontend_files WHERE app_id = ? AND build = ?")
                .bindAll(appId, build)
                .run();
            for (const FrontendFile& file : files) {
                connection
                    .prepare("INSERT INTO developer_frontend_files (app_id, build, path, content) "
                             "VALUES (?, ?, ?, ?)")
                    .bindAll(appId, build, file.path, Blob{file.bytes})
                    .run();
            }
        });
    }

    std::optional<std::string> readFile(const std::string& appId, const std::string& build,
                                        const std::string& path) override {
        return database_.read([&](Connection& connection) -> std::optional<std::string> {
            Statement query = connection.prepare("SELECT content FROM developer_frontend_files "
                                                 "WHERE app_id = ? AND build = ? AND path = ?");
            // The bare ? marks are filled from left to right, so the arguments must stay in the
            // order of the conditions.
            query.bindAll(appId, build, path);
            if (!query.step()) {
                return std::nullopt;
            }
            // Columns count from 0, and content is the only one selected.
            return query.columnBlob(0);
        });
    }

    bool hasBuild(const std::string& appId, const std::string& build) override {
        return database_.read([&](Connection& connection) {
            Statement query = connection.prepare(
                "SELECT 1 FROM developer_frontend_files WHERE app_id = ? AND build = ? LIMIT 1");
            query.bindAll(appId, build);
            return query.step();
        });
    }

    void dropBuild(const std::string& appId, const std::string& build) override {
        database_.transaction([&](Connection& connection) {
            // A build without rows is no error: the statement then deletes nothing.
            connection
                .prepare("DELETE FROM developer_frontend_files WHERE app_id = ? AND build = ?")
                .bindAll(appId, build)
                .run();
        });
    }

private:
    // Not owned; it has to live longer than the store.
    Database& database_;
};

} // namespace

std::unique_ptr<FrontendFileStore> makeSqliteFrontendFileStore(Database& database) {
    return std::make_unique<SqliteFrontendFileStore>(database);
}

} // namespace zandel::service
