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
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Opening again finds the schema in place and changes nothing.
    Database again(file, 1);
    EXPECT_EQ(countRows(again, "accounts"), 0);
}

TEST(Store, RefusesAFileWrittenByANewerSchema) {
    TempDir dir;
    const auto file = dir.path() / "zandel.sqlite3";
    {
        Database database(file, 1);
        database.read([](Connection& connection) {
            connection.execute("PRAGMA user_version = " +
                               std::to_string(latestSchemaVersion() + 1));
        });
    }
    EXPECT_THROW(Database(file, 1), StoreError);
}

TEST(Store, ATransactionThatThrowsLeavesNoRow) {
    TempDir dir;
    Database database(dir.path() / "zandel.sqlite3", 2);
    auto accounts = makeSqliteAccountStore(database);
    EXPECT_THROW(database.transaction([](Connection& connection) {
        connection
            .prepare("INSERT INTO accounts (id, username, email, verified, created_at) "
                     "VALUES ('a1', 'Ann', 'ann@example.com', 1, 0)")
            .run();
        // The second row breaks the unique verified email: the first must go too.
        connection
            .prepare("INSERT INTO accounts (id, username, email, verified, created_at) "
                     "VALUES ('a2', 'Bob', 'ann@example.com', 1, 0)")
            .run();
    }),
                 StoreError);
    EXPECT_EQ(countRows(database, "accounts"), 0);
    EXPECT_FALSE(accounts->findById("a1"));
}

TEST(Store, PendingSignUpKeepsAnEarlierUnverifiedOneAndCountsTries) {
    initialiseSecrets();
    TempDir dir;
    Database database(dir.path() / "zandel.sqlite3", 2);
    auto accounts = makeSqliteAccountStore(database);
    Account first{"p1", "Ann", "ann@example.com", "hash", std::nullopt, false, 0};
    accounts->createPending(first, {"111111", 1000}, 2);
    Account second = first;
    second.id = "p2";
    accounts->createPending(second, {"222222", 1000}, 2);
    EXPECT_TRUE(accounts->findById("p1")) << "a second sign-up removed the first";
    EXPECT_EQ(countRows(database, "signup_codes"), 2);
    const auto spent = accounts->spendSignupTry("p2");
    ASSERT_TRUE(spent);
    EXPECT_EQ(spent->code.code, "222222");
    EXPECT_EQ(spent->email, "ann@example.com");
    EXPECT_TRUE(accounts->spendSignupTry("p2"));
    EXPECT_FALSE(accounts->spendSignupTry("p2")) << "two tries were allowed";
    EXPECT_TRUE(accounts->markVerified("p2"));
    EXPECT_EQ(accounts->findVerifiedByEmail("ann@example.com")->id, "p2");
    EXPECT_TRUE(accounts->findVerifiedByEmail("ann@example.com")->emailProven);
    EXPECT_FALSE(accounts->findById("p1")) << "the other sign-up for the address stayed";
}

// Every table with an account_id column, found from the schema itself, so tables
// added by later migrations are checked too.
std::vector<std::string> tablesWithAccountColumn(Database& database) {
    return database.read([](Connection& connection) {
        std::vector<std::string> tables;
        Statement query = connection.prepare(
            "SELECT m.name FROM sqlite_master m JOIN pragma_table_info(m.name) c "
            "WHERE m.type = 'table' AND c.name = 'account_id'");
        while (query.step()) {
            tables.push_back(query.columnText(0));
        }
        return tables;
    });
}

TEST(Store, DeletingAnAccountRemovesEveryRowOfIt) {
    initialiseSecrets();
    TempDir dir;
    Database database(dir.path() / "zandel.sqlite3", 2);
    auto accounts = makeSqliteAccountStore(database);
    auto documents = makeSqliteDocumentStore(database);
    auto chats = makeSqliteChatStore(database);
    auto credits = makeSqliteCreditStore(database);
    for (const std::string id : {"gone", "kept"}) {
        ASSERT_TRUE(accounts->createVerified(
            {id, "User", id + "@example.com", "hash", std::nullopt, true, 0}));
        documents->saveDocument(id, "Doc", "text", "Web", 1);
        documents->createShare(id, {"share-" + id, "Doc", "text", "2026", 1});
        chats->createThread(id, "thread-" + id, "", 1);
        ASSERT_TRUE(chats->appendMessages(
            id, "thread-" + id,
            {{"m1-" + id, "String", "Hi", true, 1}, {"m2-" + id, "String", "Hello", false, 1}}, 2));
        credits->recordUse(id, {1, 1.5, "send_aichat"});
    }
    accounts->createPending({"pending", "P", "gone@example.org", "h", std::nullopt, false, 0},
                            {"123456", 10}, 5);

    ASSERT_TRUE(accounts->deleteAccount("gone"));

    const auto tables = tablesWithAccountColumn(database);
    EXPECT_GE(tables.size(), 5u);
    for (const std::string& table : tables) {
        const int left = database.read([&](Connection& connection) {
            Statement query =
                connection.prepare("SELECT COUNT(*) FROM " + table + " WHERE account_id = ?");
            query.bindAll(std::string("gone"));
            query.step();
            return static_cast<int>(query.columnInt(0));
        });
        EXPECT_EQ(left, 0) << table;
    }
    EXPECT_FALSE(accounts->findById("gone"));
    EXPECT_FALSE(documents->sharedDocument("share-gone"));
    EXPECT_TRUE(documents->sharedDocument("share-kept"));
    EXPECT_EQ(chats->listThreads("kept").at(0).messages.size(), 2u);
    EXPECT_EQ(credits->usesBetween("kept", 0, 10).size(), 1u);
}

TEST(Store, ChatMessagesKeepTheirOrderAcrossAppends) {
    TempDir dir;
    Database database(dir.path() / "zandel.sqlite3", 2);
    auto accounts = makeSqliteAccountStore(database);
    auto chats = makeSqliteChatStore(database);
    ASSERT_TRUE(accounts->createVerified({"a", "A", "a@example.com", "", std::nullopt, true, 0}));
    ASSERT_TRUE(accounts->createVerified({"b", "B", "b@example.com", "", std::nullopt, true, 0}));
    chats->createThread("a", "t1", "", 5);
    chats->createThread("a", "t2", "", 6);
    ASSERT_TRUE(chats->appendMessages("a", "t1", {{"1", "String", "one", true, 0}}, 10));
    ASSERT_TRUE(chats->appendMessages(
        "a", "t1", {{"2", "String", "two", false, 0}, {"3", "String", "three", true, 0}}, 11));
    EXPECT_FALSE(chats->appendMessages("b", "t1", {{"4", "String", "x", true, 0}}, 12))
        << "another account's thread took a message";
    const auto threads = chats->listThreads("a");
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0].id, "t1") << "most recent first";
    ASSERT_EQ(threads[0].messages.size(), 3u);
    EXPECT_EQ(threads[0].messages[2].content, "three");
    EXPECT_TRUE(threads[1].messages.empty());
}

TEST(Store, MigratesAFileOfThePreviousVersionKeepingItsRows) {
    const auto& migrations = schemaMigrations();
    if (migrations.size() < 2) {
        GTEST_SKIP() << "only one schema version so far";
    }
    TempDir dir;
    const auto file = dir.path() / "zandel.sqlite3";
    {
        // A file as the previous release left it: every step but the newest.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        for (std::size_t i = 0; i + 1 < migrations.size(); ++i) {
            ASSERT_EQ(sqlite3_exec(raw, migrations[i].sql.c_str(), nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        const std::string version =
            "PRAGMA user_version = " + std::to_string(migrations[migrations.size() - 2].version);
        ASSERT_EQ(sqlite3_exec(raw,
                               "INSERT INTO accounts (id, username, email, verified, created_at) "
                               "VALUES ('old', 'Old', 'old@example.com', 1, 0)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, version.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    Database database(file, 1);
    const int version = database.read([](Connection& connection) {
        Statement query = connection.prepare("PRAGMA user_version");
        query.step();
        return static_cast<int>(query.columnInt(0));
    });
    EXPECT_EQ(version, latestSchemaVersion());
    EXPECT_EQ(makeSqliteAccountStore(database)->findById("old")->email, "old@example.com");
}
