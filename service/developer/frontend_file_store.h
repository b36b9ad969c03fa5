#pragma once
// The files of developers' frontends, kept in the database so that every instance
// of the service serves the same pages. A build's files are stored under the app
// and the frontend's folder key (`AppFrontend::folder`), each by its path inside
// the build ("index.html", "assets/app.js").
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zandel::service {

class Database;
class PgDatabase;

struct FrontendFile {
    std::string path;  // "/"-separated, relative to the build's root
    std::string bytes; // the file's content
};

class FrontendFileStore {
public:
    virtual ~FrontendFileStore() = default;

    // Stores the build's files in one transaction, replacing what it held before.
    virtual void putBuild(const std::string& appId, const std::string& build,
                          const std::vector<FrontendFile>& files) = 0;
    // The bytes of one file of the build; nullopt when it holds no such file.
    virtual std::optional<std::string> readFile(const std::string& appId, const std::string& build,
                                                const std::string& path) = 0;
    // true when the build holds at least one file.
    virtual bool hasBuild(const std::string& appId, const std::string& build) = 0;
    // Removes the build's files. (Deleting an app, or the account that owns it,
    // removes its files with it.)
    virtual void dropBuild(const std::string& appId, const std::string& build) = 0;
};

std::unique_ptr<FrontendFileStore> makeSqliteFrontendFileStore(Database& database);
std::unique_ptr<FrontendFileStore> makePgFrontendFileStore(PgDatabase& database);

} // namespace zandel::service
