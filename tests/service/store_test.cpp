// The store: migrations from an empty file, transactions, account deletion.
#include "core/secrets.h"
#include "store/database.h"
#include "store/migrations.h"
#include "store/sqlite_stores.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

using namespace zandel::service;

namespace {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/zandel-service-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

int countRows(Database& database, const std::string& table) {
    return database.read([&](Connection& connection) {
        Statement query = connection.prepare("SELECT COUNT(*) FROM " + table);
        query.step();
        return static_cast<int>(query.columnInt(0));
    });
}

} // namespace

TEST(Store, MigratesAnEmptyFileWithOwnerOnlyPermissions) {
    TempDir dir;
    const auto file = dir.path() / "data" / "zandel.sqlite3";
    Database database(file, 2);
    const int version = database.read([](Connection& connection) {
        Statement query = connection.prepare("PRAGMA user_version");
        query.step();
        return static_cast<int>(query.columnInt(0));
    });
    EXPECT_EQ(version, latestSchemaVersion());
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Opening again finds the schema in place and changes nothing.
    Database again(file, 1);
    EXPECT_EQ(countRows(again, "accounts"), 0);
}
