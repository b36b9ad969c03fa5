#include "store/pg_database.h"
#include "store/pg_stores.h"
#include "store/store_rows.h"

namespace zandel::service {

namespace {

// Advisory lock classes: writers that work on one address take turns on it, on
// every instance (the second number is the address's hash).
constexpr int kEmailCodeLockClass = 0x7A65;    // email-change codes of an address
constexpr int kVerificationLockClass = 0x7A76; // verifying sign-ups of an address

class PgAccountStore final : public AccountStore {
public:
    explicit PgAccountStore(PgDatabase& database) : database_(database) {}

    std::optional<Account> findById(const std::string& id) override {
        return findOne(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = $1",
                       id);
    }

    std::optional<Account> findVerifiedByEmail(const std::string& email) override {
        return findOne(std::string("SELECT ") + kAccountColumns +
                           " FROM accounts WHERE email = $1 AND verified = 1",
                       email);
    }

    std::optional<Account> findByGoogleSubject(const std::string& subject) override {
        return findOne(std::string("SELECT ") + kAccountColumns +
                           " FROM accounts WHERE google_subject = $1",
                       subject);
    }

    void createPending(const Account& account, const PendingCode& code, int tries) override {
        database_.transaction([&](PgConnection& connection) {
            connection
                .prepare("INSERT INTO accounts (id, username, email, password_hash, verified, "
                         "created_at) VALUES ($1, $2, $3, $4, 0, $5)")
                .bindAll(account.id, account.username, account.email,
                         optionalHash(account.passwordHash), account.createdAt)
                .run();
            connection
                .prepare("INSERT INTO signup_codes (account_id, code, expires_at, tries_left) "
                         "VALUES ($1, $2, $3, $4)")
                .bindAll(account.id, code.code, code.expiresAt, tries)
                .run();
        });
    }

    std::optional<PendingSignup> spendSignupTry(const std::string& accountId) override {
        return database_.read([&](PgConnection& connection) -> std::optional<PendingSignup> {
            PgStatement update = connection.prepare(
                "UPDATE signup_codes SET tries_left = tries_left - 1 "
                "WHERE account_id = $1 AND tries_left > 0 RETURNING code, expires_at, "
                "(SELECT email FROM accounts WHERE accounts.id = signup_codes.account_id)");
            update.bindAll(accountId);
            if (!update.step()) {
                return std::nullopt;
            }
            return PendingSignup{{update.columnText(0), update.columnInt(1)}, update.columnText(2)};
        });
    }

    int purgeUnverified(std::int64_t createdBefore) override {
        return database_.read([&](PgConnection& connection) {
            return static_cast<int>(
                connection.prepare("DELETE FROM accounts WHERE verified = 0 AND created_at < $1")
                    .bindAll(createdBefore)
                    .run());
        });
    }

    bool markVerified(const std::string& accountId) override {
        try {
            return database_.transaction([&](PgConnection& connection) {
                // Sign-ups of one address are verified one at a time: the first wins
                // and removes the others, so the next finds its account gone (without
                // the turn, two would lock each other's rows and deadlock).
                connection
                    .prepare("SELECT pg_advisory_xact_lock($1, hashtext(email)) FROM accounts "
                             "WHERE id = $2")
                    .bindAll(kVerificationLockClass, accountId)
                    .run();
                const bool changed =
                    connection
                        .prepare("UPDATE accounts SET verified = 1, email_proven = 1 WHERE id = $1")
                        .bindAll(accountId)
                        .run() == 1;
                connection.prepare("DELETE FROM signup_codes WHERE account_id = $1")
                    .bindAll(accountId)
                    .run();
                // The address is this account's now; other sign-ups for it are void.
                connection
                    .prepare("DELETE FROM accounts WHERE verified = 0 AND id <> $1 AND email = "
                             "(SELECT email FROM accounts WHERE id = $1)")
                    .bindAll(accountId)
                    .run();
                return changed;
            });
        } catch (const StoreError& error) {
            if (error.isConstraint()) {
                return false;
            }
            throw;
        }
    }

    bool createVerified(const Account& account) override {
        try {
            database_.read([&](PgConnection& connection) {
                connection
                    .prepare("INSERT INTO accounts (id, username, email, password_hash, "
                             "google_subject, verified, created_at, email_proven) "
                             "VALUES ($1, $2, $3, $4, $5, 1, $6, $7)")
                    .bindAll(account.id, account.username, account.email,
                             optionalHash(account.passwordHash), account.googleSubject,
                             account.createdAt, account.emailProven ? 1 : 0)
                    .run();
            });
            return true;
        } catch (const StoreError& error) {
            if (error.isConstraint()) {
                return false;
            }
            throw;
        }
    }

    bool linkGoogleSubject(const std::string& accountId, const std::string& subject) override {
        return changeOne("UPDATE accounts SET google_subject = $1 WHERE id = $2", subject,
                         accountId);
    }

    bool updateUsername(const std::string& accountId, const std::string& username) override {
        return changeOne("UPDATE accounts SET username = $1 WHERE id = $2 AND verified = 1",
                         username, accountId);
    }

    bool updateEmail(const std::string& accountId, const std::string& email, bool proven) override {
        try {
            return changeOne(
                "UPDATE accounts SET email = $1, email_proven = $2 WHERE id = $3 AND verified = 1",
                email, proven ? 1 : 0, accountId);
        } catch (const StoreError& error) {
            if (error.isConstraint()) {
                return false;
            }
            throw;
        }
    }

    bool updatePasswordHash(const std::string& accountId, const std::string& hash) override {
        return changeOne("UPDATE accounts SET password_hash = $1 WHERE id = $2 AND verified = 1",
                         hash, accountId);
    }

    std::optional<std::string> picture(const std::string& accountId) override {
        return database_.read([&](PgConnection& connection) -> std::optional<std::string> {
            PgStatement query = connection.prepare(
                "SELECT picture_png FROM accounts WHERE id = $1 AND picture_png IS NOT NULL");
            query.bindAll(accountId);
            if (!query.step()) {
                return std::nullopt;
            }
            return query.columnBlob(0);
        });
    }

    bool deleteAccount(const std::string& accountId) override {
        // Foreign keys cascade from accounts to every table that holds its rows.
        return database_.transaction([&](PgConnection& connection) {
            return connection.prepare("DELETE FROM accounts WHERE id = $1")
                       .bindAll(accountId)
                       .run() == 1;
        });
    }

    void saveEmailCode(const std::string& email, const std::string& accountId,
                       const PendingCode& code, int tries) override {
        const std::optional<std::string> owner =
            accountId.empty() ? std::nullopt : std::optional<std::string>(accountId);
        database_.transaction([&](PgConnection& connection) {
            // Two requests for the same address take turns, so the newer code replaces
            // the older one instead of both staying.
            connection.prepare("SELECT pg_advisory_xact_lock($1, hashtext($2))")
                .bindAll(kEmailCodeLockClass, email)
                .run();
            connection
                .prepare("DELETE FROM email_codes WHERE email = $1 AND "
                         "account_id IS NOT DISTINCT FROM $2")
                .bindAll(email, owner)
                .run();
            connection
                .prepare("INSERT INTO email_codes (email, account_id, code, expires_at, "
                         "tries_left) VALUES ($1, $2, $3, $4, $5)")
                .bindAll(email, owner, code.code, code.expiresAt, tries)
                .run();
        });
    }

    std::vector<PendingCode> spendEmailTries(const std::string& email,
                                             const std::string& accountId) override {
        return database_.read([&](PgConnection& connection) {
            PgStatement update = connection.prepare(
                "UPDATE email_codes SET tries_left = tries_left - 1 WHERE email = $1 AND "
                "(account_id IS NULL OR account_id = $2) AND tries_left > 0 "
                "RETURNING code, expires_at");
            update.bindAll(email, accountId);
            std::vector<PendingCode> codes;
            while (update.step()) {
                codes.push_back({update.columnText(0), update.columnInt(1)});
            }
            return codes;
        });
    }

    void dropEmailCodes(const std::string& email) override {
        database_.read([&](PgConnection& connection) {
            connection.prepare("DELETE FROM email_codes WHERE email = $1").bindAll(email).run();
        });
    }

private:
    std::optional<Account> findOne(const std::string& sql, const std::string& key) {
        return database_.read([&](PgConnection& connection) -> std::optional<Account> {
            PgStatement query = connection.prepare(sql);
            query.bindAll(key);
            if (!query.step()) {
                return std::nullopt;
            }
            return accountFromRow(query);
        });
    }

    template <typename... Values> bool changeOne(const char* sql, const Values&... values) {
        return database_.read([&](PgConnection& connection) {
            return connection.prepare(sql).bindAll(values...).run() == 1;
        });
    }

    PgDatabase& database_;
};

} // namespace

std::unique_ptr<AccountStore> makePgAccountStore(PgDatabase& database) {
    return std::make_unique<PgAccountStore>(database);
}

} // namespace zandel::service
