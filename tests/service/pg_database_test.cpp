// The PostgreSQL access layer and its migrations, against the test server
// (skipped when ZANDEL_TEST_DATABASE_URL is not set).
#include "pg_scratch.h"
#include "store/pg_database.h"
#include "store/pg_migrations.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace zandel::service;
using zandel::service::testing::ScratchPgDatabase;
using zandel::service::testing::testDatabaseServerUrl;

namespace {

class PgDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (testDatabaseServerUrl().empty()) {
            GTEST_SKIP() << "no PostgreSQL server (run through scripts/with_postgres.sh)";
        }
        scratch_ = std::make_unique<ScratchPgDatabase>();
    }

    std::unique_ptr<ScratchPgDatabase> scratch_;
};

int countRows(PgDatabase& database, const std::string& table) {
    return database.read([&](PgConnection& connection) {
        PgStatement query = connection.prepare("SELECT COUNT(*) FROM " + table);
        query.step();
        return static_cast<int>(query.columnInt(0));
    });
}

} // namespace

TEST_F(PgDatabaseTest, ValuesComeBackAsTheyWereBound) {
    PgDatabase database(scratch_->url(), 2, /*migrate=*/false);
    database.read([](PgConnection& connection) {
        connection.execute("CREATE TABLE sample (n BIGINT, i INTEGER, d DOUBLE PRECISION, "
                           "t TEXT, b BYTEA, maybe TEXT)");
    });
    const std::string bytes("\x00\xff\x01'\\x\"", 7);
    const std::string text = "Grüße, 日本 ' \" \\ $1 ?";
    const std::string large(3 * 1024 * 1024, 'x');
    const std::int64_t big = std::numeric_limits<std::int64_t>::min();
    database.transaction([&](PgConnection& connection) {
        connection.prepare("INSERT INTO sample VALUES ($1, $2, $3, $4, $5, $6)")
            .bindAll(big, -7, 0.1 + 0.2, text, Blob{bytes}, nullptr)
            .run();
        connection.prepare("INSERT INTO sample VALUES ($1, $2, $3, $4, $5, $6)")
            .bindAll(std::int64_t{1}, 0, 1.5, BorrowedText{large}, Blob{""},
                     std::optional<std::string>(""))
            .run();
    });
    database.read([&](PgConnection& connection) {
        PgStatement query =
            connection.prepare("SELECT n, i, d, t, b, maybe FROM sample ORDER BY n");
        ASSERT_TRUE(query.step());
        EXPECT_EQ(query.columnInt(0), big);
        EXPECT_EQ(query.columnInt(1), -7);
        EXPECT_EQ(query.columnDouble(2), 0.1 + 0.2);
        EXPECT_EQ(query.columnText(3), text);
        EXPECT_EQ(query.columnBlob(4), bytes);
        EXPECT_TRUE(query.columnIsNull(5));
        ASSERT_TRUE(query.step());
        EXPECT_EQ(query.columnText(3).size(), large.size());
        EXPECT_EQ(query.columnBlob(4), "");
        EXPECT_FALSE(query.columnIsNull(5)) << "an empty text read back as NULL";
        EXPECT_FALSE(query.step());
    });
}

TEST_F(PgDatabaseTest, FailuresAreStoreErrorsWithoutTheBoundValues) {
    PgDatabase database(scratch_->url(), 1, /*migrate=*/false);
    database.read([](PgConnection& connection) {
        connection.execute("CREATE TABLE people (email TEXT UNIQUE, age INTEGER)");
        connection.prepare("INSERT INTO people VALUES ($1, 1)").bindAll("secret@example.com").run();
    });
    struct Case {
        const char* name;
        std::string sql;
        std::string value;
        bool constraint;
    };
    const std::vector<Case> cases = {
        {"unique", "INSERT INTO people VALUES ($1, 2)", "secret@example.com", true},
        {"bad number", "INSERT INTO people VALUES ('x', $1::TEXT::INTEGER)", "secret-42", false},
    };
    for (const Case& c : cases) {
        try {
            database.read([&](PgConnection& connection) {
                connection.prepare(c.sql).bindAll(c.value).run();
            });
            ADD_FAILURE() << c.name << ": no error";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.isConstraint(), c.constraint) << c.name << ": " << error.what();
            EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
    // The connection that failed outside a transaction keeps working.
    EXPECT_EQ(countRows(database, "people"), 1);
}

TEST_F(PgDatabaseTest, ATransactionThatThrowsLeavesNoRowAndItsConnectionWorks) {
    PgDatabase database(scratch_->url(), 1);
    EXPECT_THROW(database.transaction([](PgConnection& connection) {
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
}

TEST_F(PgDatabaseTest, ALostConnectionIsReplacedAtTheNextLease) {
    PgDatabase database(scratch_->url(), 2, /*migrate=*/false);
    const auto answer = [&database] {
        return database.read([](PgConnection& connection) {
            PgStatement query = connection.prepare("SELECT 40 + 2");
            query.step();
            return query.columnInt(0);
        });
    };
    // A connection that breaks under a statement fails that call only.
    EXPECT_THROW(database.read([](PgConnection& connection) {
        connection.prepare("SELECT pg_terminate_backend(pg_backend_pid())").run();
    }),
                 StoreError);
    EXPECT_EQ(answer(), 42);

    // The server ends every session of the pool, as a restart does: once they are
    // gone, every lease finds its connection closed and opens a new one.
    PgConnection admin(scratch_->url(), "admin");
    admin.execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                  "current_database() AND pid <> pg_backend_pid()");
    for (int wait = 0; wait < 100; ++wait) {
        PgStatement others = admin.prepare(
            "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND "
            "pid <> pg_backend_pid()");
        others.step();
        if (others.columnInt(0) == 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (int round = 0; round < 4; ++round) {
        EXPECT_EQ(answer(), 42) << "round " << round;
    }
}

TEST(PgDatabase, MessagesNameTheServerWithoutItsPassword) {
    EXPECT_EQ(describePgUrl("postgresql://zan:hunter2@db.example.com:5433/zandel"),
              "zan@db.example.com:5433/zandel");
    EXPECT_EQ(describePgUrl("postgresql://db.example.com/zandel?password=hunter2&user=zan"),
              "zan@db.example.com/zandel");
    try {
        // Nothing listens on port 1.
        PgConnection("postgresql://zan:hunter2@127.0.0.1:1/zandel?connect_timeout=2",
                     describePgUrl("postgresql://zan:hunter2@127.0.0.1:1/zandel"));
        ADD_FAILURE() << "connected to nothing";
    } catch (const StoreError& error) {
        EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("127.0.0.1:1/zandel"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(isPgUrl("postgresql://h/d"));
    EXPECT_TRUE(isPgUrl("postgres://h/d"));
    EXPECT_FALSE(isPgUrl("/var/lib/zandel.sqlite3"));
}

TEST_F(PgDatabaseTest, InstancesStartingTogetherApplyEachStepOnce) {
    constexpr int kInstances = 4;
    std::vector<std::thread> instances;
    std::vector<std::string> failures(kInstances);
    for (int i = 0; i < kInstances; ++i) {
        instances.emplace_back([&, i] {
            try {
                PgDatabase database(scratch_->url(), 1);
            } catch (const std::exception& error) {
                failures[i] = error.what();
            }
        });
    }
    for (auto& instance : instances) {
        instance.join();
    }
    for (const std::string& failure : failures) {
        EXPECT_EQ(failure, "");
    }
    PgDatabase database(scratch_->url(), 1);
    database.read([](PgConnection& connection) {
        PgStatement steps = connection.prepare(
            "SELECT version, COUNT(*) FROM zandel_schema_versions GROUP BY version ORDER BY 1");
        int expected = 1;
        while (steps.step()) {
            EXPECT_EQ(steps.columnInt(0), expected++);
            EXPECT_EQ(steps.columnInt(1), 1) << "a step was applied twice";
        }
        EXPECT_EQ(expected - 1, latestPgSchemaVersion());
        EXPECT_EQ(pgSchemaVersion(connection), latestPgSchemaVersion());
    });
}

TEST_F(PgDatabaseTest, RefusesADatabaseWrittenByANewerSchema) {
    {
        PgDatabase database(scratch_->url(), 1);
        database.read([](PgConnection& connection) {
            connection.prepare("INSERT INTO zandel_schema_versions VALUES ($1, 0)")
                .bindAll(latestPgSchemaVersion() + 1)
                .run();
        });
    }
    try {
        PgDatabase database(scratch_->url(), 1);
        ADD_FAILURE() << "started on a newer schema";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("newer zandel-service"), std::string::npos)
            << error.what();
    }
}

TEST_F(PgDatabaseTest, MigratesADatabaseOfThePreviousVersionKeepingItsRows) {
    const auto& migrations = pgSchemaMigrations();
    ASSERT_GE(migrations.size(), 2u);
    {
        // A database as the previous release left it: every step but the newest.
        PgConnection raw(scratch_->url(), "test");
        raw.execute("CREATE TABLE zandel_schema_versions (version INTEGER PRIMARY KEY, "
                    "applied_at BIGINT NOT NULL)");
        for (std::size_t i = 0; i + 1 < migrations.size(); ++i) {
            raw.execute(migrations[i].sql);
            raw.prepare("INSERT INTO zandel_schema_versions VALUES ($1, 0)")
                .bindAll(migrations[i].version)
                .run();
        }
        raw.execute("INSERT INTO accounts (id, username, email, verified, created_at) "
                    "VALUES ('old', 'Old', 'old@example.com', 1, 0)");
    }
    PgDatabase database(scratch_->url(), 1);
    database.read([](PgConnection& connection) {
        EXPECT_EQ(pgSchemaVersion(connection), latestPgSchemaVersion());
        PgStatement query = connection.prepare("SELECT email FROM accounts WHERE id = 'old'");
        ASSERT_TRUE(query.step());
        EXPECT_EQ(query.columnText(0), "old@example.com");
    });
}

TEST_F(PgDatabaseTest, AcknowledgedCommitsWaitForTheDisk) {
    {
        // A server (or database) whose default lets commits return before the disk.
        PgConnection admin(scratch_->url(), "admin");
        admin.execute("ALTER DATABASE " + scratch_->name() + " SET synchronous_commit = off");
    }
    PgDatabase database(scratch_->url(), 2, /*migrate=*/false);
    std::vector<PgDatabase::Lease> leases;
    leases.push_back(database.lease());
    leases.push_back(database.lease());
    for (PgDatabase::Lease& lease : leases) {
        PgStatement mode = lease->prepare("SHOW synchronous_commit");
        ASSERT_TRUE(mode.step());
        EXPECT_EQ(mode.columnText(0), "on");
    }
}
