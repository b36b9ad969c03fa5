// The store: migrations from an empty file, transactions, account deletion. The
// store-level cases run on both engines (PostgreSQL when ZANDEL_TEST_DATABASE_URL
// names a server).
#include "core/secrets.h"
#include "pg_scratch.h"
#include "store/database.h"
#include "store/migrations.h"
#include "store/pg_database.h"
#include "store/pg_stores.h"
#include "store/sqlite_stores.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <set>

using namespace zandel::service;

namespace {

// Exercises the account, document, chat and credit stores on a fresh database per test. The
// parameterised cases get an engine from `SetUp` that owns both the database and the stores made
// on it; they work through the store interfaces and query tables directly only to count rows or to
// list tables. The remaining cases open SQLite files themselves to check file permissions, schema
// versions, rollback and migration. Two cases call a store from several threads at once, so their
// results rest on the store's own transactions.
class TempDir {
public:
    TempDir() {
        // `mkdtemp` writes the chosen name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/zandel-service-test-XXXXXX";
        // The returned pointer leads into the local array; the path copies the text before the
        // array goes away.
        path_ = ::mkdtemp(pattern);
    }
    // Removes the whole tree, so an object with a file open in it should be declared after the
    // `TempDir` and thus be destroyed before it.
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A table name cannot be bound as a parameter, so it is joined into the SQL and has to come from
// the tests themselves. COUNT gives one row even for an empty table, so a single step is enough.
int countRows(Database& database, const std::string& table) {
    return database.read([&](Connection& connection) {
        Statement query = connection.prepare("SELECT COUNT(*) FROM " + table);
        query.step();
        return static_cast<int>(query.columnInt(0));
    });
}

// GTEST_SKIP returns from the function it stands in. As a macro this ends the test body; inside a
// helper function it would only end the helper.
#define SKIP_ON_POSTGRES()                                                                         \
    if (!zandel::service::testing::testDatabaseServerUrl().empty()) {                              \
        GTEST_SKIP() << "about the SQLite file itself; the PostgreSQL run checks its twin";        \
    }

// The stores of one engine on a fresh database, with the two queries the checks
// need beside the store interfaces.
class StoreEngine {
public:
    // The fixture deletes engines through this base class, so the destructor must be virtual for
    // the derived database and its folder to be cleaned up.
    virtual ~StoreEngine() = default;
    // Rows of the table (of one account when `accountId` is not empty).
    virtual int rows(const std::string& table, const std::string& accountId = "") = 0;
    // Every table with an account_id column, found from the schema itself, so
    // tables added by later migrations are checked too.
    virtual std::vector<std::string> tablesWithAccountColumn() = 0;

    // Filled in by the derived constructor, which has the open database they need. As base members
    // they are destroyed after that database, so a store's destructor must not use it.
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<DocumentStore> documents;
    std::unique_ptr<ChatStore> chats;
    std::unique_ptr<CreditStore> credits;
};

class SqliteEngine final : public StoreEngine {
public:
    // The folder is created before the database opens its file there, which follows from the
    // member order below and not from this list.
    SqliteEngine() : database_(dir_.path() / "zandel.sqlite3", 8) {
        accounts = makeSqliteAccountStore(database_);
        documents = makeSqliteDocumentStore(database_);
        chats = makeSqliteChatStore(database_);
        credits = makeSqliteCreditStore(database_);
    }

    int rows(const std::string& table, const std::string& accountId) override {
        return database_.read([&](Connection& connection) {
            // The placeholder is in the text only when an account is given, so the value is bound
            // under the same condition.
            Statement query =
                connection.prepare("SELECT COUNT(*) FROM " + table +
                                   (accountId.empty() ? std::string() : " WHERE account_id = ?"));
            if (!accountId.empty()) {
                query.bindAll(accountId);
            }
            query.step();
            return static_cast<int>(query.columnInt(0));
        });
    }

    std::vector<std::string> tablesWithAccountColumn() override {
        return database_.read([](Connection& connection) {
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

private:
    // Must stay above `database_`: it is then created first and removed only after the database
    // has closed its file.
    TempDir dir_;
    Database database_;
};

class PgEngine final : public StoreEngine {
public:
    // The scratch database has to exist before its URL can be opened, so `scratch_` is declared
    // first and outlives the connections.
    PgEngine() : database_(scratch_.url(), 8) {
        accounts = makePgAccountStore(database_);
        documents = makePgDocumentStore(database_);
        chats = makePgChatStore(database_);
        credits = makePgCreditStore(database_);
    }

    int rows(const std::string& table, const std::string& accountId) override {
        return database_.read([&](PgConnection& connection) {
            // The same count as on SQLite, except that PostgreSQL numbers its placeholders.
            PgStatement query =
                connection.prepare("SELECT COUNT(*) FROM " + table +
                                   (accountId.empty() ? std::string() : " WHERE account_id = $1"));
            if (!accountId.empty()) {
                query.bindAll(accountId);
            }
            query.step();
            return static_cast<int>(query.columnInt(0));
        });
    }

    std::vector<std::string> tablesWithAccountColumn() override {
        return database_.read([](PgConnection& connection) {
            std::vector<std::string> tables;
            // Limited to the current schema, so tables elsewhere on the server do not count. The
            // cast turns the catalogue's own identifier type into plain text.
            PgStatement query = connection.prepare(
                "SELECT table_name::TEXT FROM information_schema.columns WHERE "
                "table_schema = current_schema() AND column_name = 'account_id'");
            while (query.step()) {
                tables.push_back(query.columnText(0));
            }
            return tables;
        });
    }

private:
    zandel::service::testing::ScratchPgDatabase scratch_;
    PgDatabase database_;
};

// The parameter is the engine's name. Each test gets a new engine, so no rows carry over between
// tests.
class StoreContract : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // Comes before the engine is built, so the secrets are ready before a store is made.
        initialiseSecrets();
        if (GetParam() == "sqlite") {
            engine_ = std::make_unique<SqliteEngine>();
        } else if (zandel::service::testing::testDatabaseServerUrl().empty()) {
            // Skipping in `SetUp` also skips the test body, so the null `engine_` is never
            // dereferenced.
            GTEST_SKIP() << "no PostgreSQL server (run through scripts/with_postgres.sh)";
        } else {
            engine_ = std::make_unique<PgEngine>();
        }
    }

    std::unique_ptr<StoreEngine> engine_;
};

} // namespace

// The last argument puts the engine's name into the test's name. GoogleTest accepts only letters,
// digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(BothEngines, StoreContract, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(Store, MigratesAnEmptyFileWithOwnerOnlyPermissions) {
    SKIP_ON_POSTGRES();
    TempDir dir;
    // The `data` folder does not exist yet, so opening the database has to create it along with
    // the file.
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
    // `st_mode` also holds the file type; the mask leaves the permission bits, here read and write
    // for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Opening again finds the schema in place and changes nothing.
    Database again(file, 1);
    EXPECT_EQ(countRows(again, "accounts"), 0);
}

TEST(Store, RefusesAFileWrittenByANewerSchema) {
    SKIP_ON_POSTGRES();
    TempDir dir;
    const auto file = dir.path() / "zandel.sqlite3";
    {
        // The inner scope closes the database, so the raised version is in the file before it is
        // opened again.
        Database database(file, 1);
        database.read([](Connection& connection) {
            connection.execute("PRAGMA user_version = " +
                               std::to_string(latestSchemaVersion() + 1));
        });
    }
    EXPECT_THROW(Database(file, 1), StoreError);
}

TEST(Store, ATransactionThatThrowsLeavesNoRow) {
    SKIP_ON_POSTGRES();
    TempDir dir;
    Database database(dir.path() / "zandel.sqlite3", 2);
    auto accounts = makeSqliteAccountStore(database);
    // The error leaves the callback and passes on through `transaction`, which undoes the first
    // insert on the way. Plain SQL is what reaches the constraint here: `createVerified` answers a
    // taken address with false.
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

TEST_P(StoreContract, PendingSignUpKeepsAnEarlierUnverifiedOneAndCountsTries) {
    AccountStore& accounts = *engine_->accounts;
    Account first{"p1", "Ann", "ann@example.com", "hash", std::nullopt, false, 0};
    // The last argument is the number of tries the code allows: with 2, the first two spends below
    // succeed and the third returns nothing.
    accounts.createPending(first, {"111111", 1000}, 2);
    // Only the id differs. The same address may wait under several sign-ups, since it has to be
    // unique only among verified accounts.
    Account second = first;
    second.id = "p2";
    accounts.createPending(second, {"222222", 1000}, 2);
    EXPECT_TRUE(accounts.findById("p1")) << "a second sign-up removed the first";
    EXPECT_EQ(engine_->rows("signup_codes"), 2);
    // Spending a try is what hands out the code to compare with, so a wrong guess has used up a
    // try as well.
    const auto spent = accounts.spendSignupTry("p2");
    ASSERT_TRUE(spent);
    EXPECT_EQ(spent->code.code, "222222");
    EXPECT_EQ(spent->email, "ann@example.com");
    EXPECT_TRUE(accounts.spendSignupTry("p2"));
    EXPECT_FALSE(accounts.spendSignupTry("p2")) << "two tries were allowed";
    // Works although no tries are left: this call checks neither code nor tries, so a caller must
    // have compared the code first.
    EXPECT_TRUE(accounts.markVerified("p2"));
    // Verifying settles who owns the address: this account is now found by it, and the other
    // sign-ups waiting for it are deleted.
    EXPECT_EQ(accounts.findVerifiedByEmail("ann@example.com")->id, "p2");
    EXPECT_TRUE(accounts.findVerifiedByEmail("ann@example.com")->emailProven);
    EXPECT_FALSE(accounts.findById("p1")) << "the other sign-up for the address stayed";
    EXPECT_FALSE(
        accounts.createVerified({"p3", "Bob", "ann@example.com", "h", std::nullopt, true, 0}))
        << "a second verified account took the address";
    EXPECT_FALSE(accounts.markVerified("p1")) << "a removed sign-up was verified";
}

TEST_P(StoreContract, TheFirstOfSignUpsVerifiedAtOnceWins) {
    AccountStore& accounts = *engine_->accounts;
    const std::vector<std::string> signUps = {"s0", "s1", "s2", "s3", "s4", "s5"};
    for (const std::string& id : signUps) {
        accounts.createPending({id, "Ann", "race@example.com", "hash", std::nullopt, false, 0},
                               {"123456", 1000}, 5);
    }
    std::vector<std::future<bool>> verifications;
    for (const std::string& id : signUps) {
        // `launch::async` gives each call its own thread. The captured `id` refers to an element
        // of `signUps`, not to a loop copy, so it stays valid until the results are collected.
        verifications.push_back(
            std::async(std::launch::async, [&accounts, &id] { return accounts.markVerified(id); }));
    }
    int won = 0;
    for (auto& verification : verifications) {
        // `get` waits for the thread and rethrows what it threw, so a database error in a losing
        // call would fail the test and not count as a loss.
        won += verification.get() ? 1 : 0;
    }
    EXPECT_EQ(won, 1);
    ASSERT_TRUE(accounts.findVerifiedByEmail("race@example.com"));
    // One row of six is left: the winner's transaction also removes the five other sign-ups for
    // the address.
    EXPECT_EQ(engine_->rows("accounts"), 1) << "a losing sign-up stayed";
}

TEST_P(StoreContract, DeletingAnAccountRemovesEveryRowOfIt) {
    AccountStore& accounts = *engine_->accounts;
    // Both accounts get the same kinds of rows, so the checks can tell a full deletion from one
    // that reaches too far. The loop variable is a `std::string`, made from each literal, so that
    // ids can be joined with `+`.
    for (const std::string id : {"gone", "kept"}) {
        ASSERT_TRUE(accounts.createVerified(
            {id, "User", id + "@example.com", "hash", std::nullopt, true, 0}));
        engine_->documents->saveDocument(id, "Doc", "text", "Web", 1);
        engine_->documents->createShare(id, {"share-" + id, "Doc", "text", "2026", 1});
        engine_->chats->createThread(id, "thread-" + id, "", 1);
        ASSERT_TRUE(engine_->chats->appendMessages(
            id, "thread-" + id,
            {{"m1-" + id, "String", "Hi", true, 1}, {"m2-" + id, "String", "Hello", false, 1}}, 2));
        engine_->credits->recordUse(id, {1, 1.5, "send_aichat"});
        accounts.saveEmailCode("new-" + id + "@example.com", id, {"654321", 10}, 5);
    }
    accounts.createPending({"pending", "P", "gone@example.org", "h", std::nullopt, false, 0},
                           {"123456", 10}, 5);

    ASSERT_TRUE(accounts.deleteAccount("gone"));
    // The second call finds no account and reports false; it does not throw.
    EXPECT_FALSE(accounts.deleteAccount("gone")) << "an unknown account was deleted";

    const auto tables = engine_->tablesWithAccountColumn();
    // Guards the loop below: if the schema query returned nothing, the loop would pass without
    // checking a table.
    EXPECT_GE(tables.size(), 6u);
    for (const std::string& table : tables) {
        EXPECT_EQ(engine_->rows(table, "gone"), 0) << table;
    }
    EXPECT_FALSE(accounts.findById("gone"));
    EXPECT_FALSE(engine_->documents->sharedDocument("share-gone"));
    // The remaining checks look at the other account, whose share, two messages and credit use
    // must all have survived.
    EXPECT_TRUE(engine_->documents->sharedDocument("share-kept"));
    EXPECT_EQ(engine_->chats->listThreads("kept").at(0).messages.size(), 2u);
    EXPECT_EQ(engine_->credits->usesBetween("kept", 0, 10).size(), 1u);
}

TEST_P(StoreContract, ChatMessagesKeepTheirOrderAcrossAppends) {
    AccountStore& accounts = *engine_->accounts;
    ChatStore& chats = *engine_->chats;
    ASSERT_TRUE(accounts.createVerified({"a", "A", "a@example.com", "", std::nullopt, true, 0}));
    ASSERT_TRUE(accounts.createVerified({"b", "B", "b@example.com", "", std::nullopt, true, 0}));
    // `t1` is created before `t2`, at 5 against 6, so it can only come first in the list through
    // its later messages at 10 and 11.
    chats.createThread("a", "t1", "", 5);
    chats.createThread("a", "t2", "", 6);
    ASSERT_TRUE(chats.appendMessages("a", "t1", {{"1", "String", "one", true, 0}}, 10));
    // Two messages in one call must keep the order of the list and follow the one stored earlier.
    ASSERT_TRUE(chats.appendMessages(
        "a", "t1", {{"2", "String", "two", false, 0}, {"3", "String", "three", true, 0}}, 11));
    // A thread of another account is refused with false, and the count of three below shows that
    // nothing was written.
    EXPECT_FALSE(chats.appendMessages("b", "t1", {{"4", "String", "x", true, 0}}, 12))
        << "another account's thread took a message";
    const auto threads = chats.listThreads("a");
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0].id, "t1") << "most recent first";
    ASSERT_EQ(threads[0].messages.size(), 3u);
    EXPECT_EQ(threads[0].messages[2].content, "three");
    EXPECT_TRUE(threads[1].messages.empty());
}

// Questions sent at once each get their own even place with the odd one after it
// free for the answer, however the writers interleave.
TEST_P(StoreContract, QuestionsSentAtOnceReserveDistinctPlaces) {
    ASSERT_TRUE(
        engine_->accounts->createVerified({"a", "A", "a@example.com", "", std::nullopt, true, 0}));
    ChatStore& chats = *engine_->chats;
    chats.createThread("a", "t", "", 1);
    constexpr int kQuestions = 12;
    std::vector<std::future<std::optional<std::int64_t>>> asked;
    for (int i = 0; i < kQuestions; ++i) {
        // `i` is captured by value because the loop goes on changing it while the threads run; the
        // store is shared by reference.
        asked.push_back(std::async(std::launch::async, [&chats, i] {
            return chats.appendQuestion(
                "a", "t", {"q" + std::to_string(i), "String", "question", true, 0}, 10 + i);
        }));
    }
    std::set<std::int64_t> places;
    for (int i = 0; i < kQuestions; ++i) {
        const auto place = asked[i].get();
        ASSERT_TRUE(place);
        // The place returned is the answer's, not the question's: a question at 6 returns 7.
        EXPECT_EQ(*place % 2, 1) << "an answer place is not right after its question";
        // The set drops duplicates, so its size of 12 at the end proves that no two questions got
        // the same place.
        places.insert(*place);
        // Answers are stored while later questions may still be on their way in, so a reserved
        // place has to hold against writers that come after it.
        ASSERT_TRUE(chats.storeAnswer(
            "a", "t", {"r" + std::to_string(i), "String", "answer", false, 0}, *place, 100));
    }
    EXPECT_EQ(places.size(), static_cast<std::size_t>(kQuestions));
    const auto thread = chats.findThread("a", "t");
    ASSERT_TRUE(thread);
    ASSERT_EQ(thread->messages.size(), 2u * kQuestions);
    for (std::size_t i = 0; i < thread->messages.size(); ++i) {
        // Messages are listed by place, so questions and answers alternate from index 0 even
        // though the threads finished in no fixed order.
        EXPECT_EQ(thread->messages[i].userSent, i % 2 == 0) << "message " << i;
    }
    EXPECT_FALSE(chats.appendQuestion("b", "t", {"x", "String", "x", true, 0}, 5))
        << "another account reserved a place in the thread";
}

TEST_P(StoreContract, DocumentsAndCreditsKeepTheirOrder) {
    ASSERT_TRUE(
        engine_->accounts->createVerified({"a", "A", "a@example.com", "", std::nullopt, true, 0}));
    DocumentStore& documents = *engine_->documents;
    // Two MiB, to show that a long text comes back at its full length.
    const std::string large(2 * 1024 * 1024, 'z');
    documents.saveDocument("a", "Old", "old", "Web", 1);
    documents.saveDocument("a", "New", large, "Web", 2);
    // Saving under an existing name replaces the content and source and moves the change time to
    // 3, but keeps the creation time 1. The document therefore passes "New", last changed at 2.
    documents.saveDocument("a", "Old", "changed", "Desktop", 3);
    const auto listed = documents.listDocuments("a");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "Old") << "newest change first";
    EXPECT_EQ(listed[0].content, "changed");
    EXPECT_EQ(listed[0].source, "Desktop");
    EXPECT_EQ(listed[0].createdAt, 1);
    EXPECT_EQ(listed[0].updatedAt, 3);
    EXPECT_EQ(listed[1].content.size(), large.size());
    EXPECT_FALSE(documents.findDocument("a", "old")) << "names are compared exactly";

    CreditStore& credits = *engine_->credits;
    // Recorded out of time order on purpose: the list must be sorted by time, and the two uses at
    // 20 must keep the order of these calls.
    credits.recordUse("a", {20, 0.25, "second"});
    credits.recordUse("a", {10, 1.5, "first"});
    credits.recordUse("a", {20, 2.0, "third"});
    credits.recordUse("a", {30, 9.0, "outside"});
    // The start is included and the end is not: the use at 10 is returned, the one at 30 is left
    // out.
    const auto uses = credits.usesBetween("a", 10, 30);
    ASSERT_EQ(uses.size(), 3u);
    EXPECT_EQ(uses[0].feature, "first");
    EXPECT_EQ(uses[1].feature, "second") << "uses of one moment in the order they were recorded";
    // 0.25 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(uses[1].credits, 0.25);
    EXPECT_EQ(uses[2].feature, "third");
}

TEST(Store, MigratesAFileOfThePreviousVersionKeepingItsRows) {
    SKIP_ON_POSTGRES();
    const auto& migrations = schemaMigrations();
    if (migrations.size() < 2) {
        GTEST_SKIP() << "only one schema version so far";
    }
    TempDir dir;
    const auto file = dir.path() / "zandel.sqlite3";
    {
        // A file as the previous release left it: every step but the newest.
        sqlite3* raw = nullptr;
        // Opened with the plain SQLite API because `Database` would bring the file to the newest
        // schema at once.
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        // Stops before the last entry: of five steps it runs the first four. Adding to `i` avoids
        // subtracting from an unsigned size.
        for (std::size_t i = 0; i + 1 < migrations.size(); ++i) {
            ASSERT_EQ(sqlite3_exec(raw, migrations[i].sql.c_str(), nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        // The second to last entry is the last step applied above; the check for at least two
        // entries keeps this index in range.
        const std::string version =
            "PRAGMA user_version = " + std::to_string(migrations[migrations.size() - 2].version);
        ASSERT_EQ(sqlite3_exec(raw,
                               "INSERT INTO accounts (id, username, email, verified, created_at) "
                               "VALUES ('old', 'Old', 'old@example.com', 1, 0)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The version must match the steps already run. Left at 0, the value of a new file, it
        // would not tell the migration that only the newest step is due.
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
    // The row went in before the newest step ran, so finding it shows that the step kept existing
    // data.
    EXPECT_EQ(makeSqliteAccountStore(database)->findById("old")->email, "old@example.com");
}
