/*
 * Stores accounts, together with the codes that confirm sign-ups and email addresses, in SQLite. A
 * sign-up begins as an unverified account with a code row, each guess uses up a try, and verifying
 * it removes the code and the rival sign-ups for the same address. Methods with one statement run
 * through Database::read even when they write; those whose statements belong together use
 * Database::transaction. Success of an update is judged by the connection's change count, which
 * has to be read on the same connection before another write replaces it.
 */
#include "store/database.h"
#include "store/sqlite_stores.h"
#include "store/store_rows.h"

namespace zandel::service {

namespace {

class SqliteAccountStore final : public AccountStore {
public:
    explicit SqliteAccountStore(Database& database) : database_(database) {}

    std::optional<Account> findById(const std::string& id) override {
        // kAccountColumns is shared by the three lookups because accountFromRow in findOne depends
        // on which columns come back.
        return findOne(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = ?",
                       id);
    }

    // Several pending sign-ups may hold the same address until one is verified, so an email alone
    // does not identify an account; the verified condition leaves the pending ones out.
    std::optional<Account> findVerifiedByEmail(const std::string& email) override {
        return findOne(std::string("SELECT ") + kAccountColumns +
                           " FROM accounts WHERE email = ? AND verified = 1",
                       email);
    }

    std::optional<Account> findByGoogleSubject(const std::string& subject) override {
        return findOne(std::string("SELECT ") + kAccountColumns +
                           " FROM accounts WHERE google_subject = ?",
                       subject);
    }

    // Both rows are written or neither: an account without its code could not be confirmed. The
    // account goes in first because the code row refers to it.
    void createPending(const Account& account, const PendingCode& code, int tries) override {
        database_.transaction([&](Connection& connection) {
            connection
                .prepare("INSERT INTO accounts (id, username, email, password_hash, verified, "
                         "created_at) VALUES (?, ?, ?, ?, 0, ?)")
                .bindAll(account.id, account.username, account.email,
                         optionalHash(account.passwordHash), account.createdAt)
                .run();
            connection
                .prepare("INSERT INTO signup_codes (account_id, code, expires_at, tries_left) "
                         "VALUES (?, ?, ?, ?)")
                .bindAll(account.id, code.code, code.expiresAt, tries)
                .run();
        });
    }

    // Takes the try before the caller compares the code, in one conditional UPDATE, so parallel
    // guesses can't share a try. With tries_left at 1 the call returns the code and leaves 0; the
    // next one matches no row and gives nullopt, the same answer as for an unknown account. Expiry
    // is not tested here: expires_at is handed back for the caller to judge.
    std::optional<PendingSignup> spendSignupTry(const std::string& accountId) override {
        return database_.read([&](Connection& connection) -> std::optional<PendingSignup> {
            Statement update = connection.prepare(
                "UPDATE signup_codes SET tries_left = tries_left - 1 "
                "WHERE account_id = ? AND tries_left > 0 RETURNING code, expires_at, "
                "(SELECT email FROM accounts WHERE accounts.id = signup_codes.account_id)");
            update.bindAll(accountId);
            if (!update.step()) {
                return std::nullopt;
            }
            // The inner braces hold the code and its expiry, the last value is the account's
            // email. They are copied out now because the next step makes the row's columns
            // invalid.
            PendingSignup pending{{update.columnText(0), update.columnInt(1)},
                                  update.columnText(2)};
            // Stepping to the end lets SQLite finish the UPDATE, and with it the implicit
            // transaction, before the connection goes back.
            while (update.step()) {
            }
            return pending;
        });
    }

    // The limit is exclusive: an account created exactly at createdBefore stays.
    int purgeUnverified(std::int64_t createdBefore) override {
        return database_.read([&](Connection& connection) {
            connection.prepare("DELETE FROM accounts WHERE verified = 0 AND created_at < ?")
                .bindAll(createdBefore)
                .run();
            // SQLite's count covers the accounts deleted by the statement itself, not the rows
            // that foreign keys removed with them.
            return static_cast<int>(connection.changes());
        });
    }

    // Marks the account, drops its code and clears rival sign-ups as one unit. A constraint error
    // on the way leaves the transaction as an exception and is turned into false below.
    bool markVerified(const std::string& accountId) override {
        try {
            return database_.transaction([&](Connection& connection) {
                connection
                    .prepare("UPDATE accounts SET verified = 1, email_proven = 1 WHERE id = ?")
                    .bindAll(accountId)
                    .run();
                // Saved at once, since the deletes that follow overwrite the change count.
                const bool changed = connection.changes() == 1;
                connection.prepare("DELETE FROM signup_codes WHERE account_id = ?")
                    .bindAll(accountId)
                    .run();
                // The address is this account's now; other sign-ups for it are void.
                connection
                    .prepare("DELETE FROM accounts WHERE verified = 0 AND id <> ? AND email = "
                             "(SELECT email FROM accounts WHERE id = ?)")
                    .bindAll(accountId, accountId)
                    .run();
                // For an unknown id this is false, and no account was deleted either: the subquery
                // yields NULL, which equals no email.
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
            database_.read([&](Connection& connection) {
                // verified is fixed at 1 while email_proven follows the account, so an account can
                // be in use before its address is proven. No code row is written.
                connection
                    .prepare("INSERT INTO accounts (id, username, email, password_hash, "
                             "google_subject, verified, created_at, email_proven) "
                             "VALUES (?, ?, ?, ?, ?, 1, ?, ?)")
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
        // Values are bound in the order of the question marks, so the subject comes before the id.
        // Pending accounts are matched too, and a constraint error passes on to the caller.
        return changeOne("UPDATE accounts SET google_subject = ? WHERE id = ?", subject, accountId);
    }

    bool updateUsername(const std::string& accountId, const std::string& username) override {
        return changeOne("UPDATE accounts SET username = ? WHERE id = ? AND verified = 1", username,
                         accountId);
    }

    bool updateEmail(const std::string& accountId, const std::string& email, bool proven) override {
        // Address and proven flag change in one statement, so the flag can't be left describing
        // the previous address. false covers an unknown or unverified account as well as a
        // violated constraint.
        try {
            return changeOne(
                "UPDATE accounts SET email = ?, email_proven = ? WHERE id = ? AND verified = 1",
                email, proven ? 1 : 0, accountId);
        } catch (const StoreError& error) {
            if (error.isConstraint()) {
                return false;
            }
            throw;
        }
    }

    bool updatePasswordHash(const std::string& accountId, const std::string& hash) override {
        return changeOne("UPDATE accounts SET password_hash = ? WHERE id = ? AND verified = 1",
                         hash, accountId);
    }

    std::optional<std::string> picture(const std::string& accountId) override {
        return database_.read([&](Connection& connection) -> std::optional<std::string> {
            // The NOT NULL condition makes an account without a picture look the same as a missing
            // account: no row, so nullopt.
            Statement query = connection.prepare(
                "SELECT picture_png FROM accounts WHERE id = ? AND picture_png IS NOT NULL");
            query.bindAll(accountId);
            if (!query.step()) {
                return std::nullopt;
            }
            return query.columnBlob(0);
        });
    }

    bool deleteAccount(const std::string& accountId) override {
        // Foreign keys cascade from accounts to every table that holds its rows.
        return database_.transaction([&](Connection& connection) {
            connection.prepare("DELETE FROM accounts WHERE id = ?").bindAll(accountId).run();
            // Rows removed by the cascade don't count, so 1 means the account itself existed.
            return connection.changes() == 1;
        });
    }

    void saveEmailCode(const std::string& email, const std::string& accountId,
                       const PendingCode& code, int tries) override {
        // An empty account id is stored as NULL, marking a code that belongs to no account.
        const std::optional<std::string> owner =
            accountId.empty() ? std::nullopt : std::optional<std::string>(accountId);
        database_.transaction([&](Connection& connection) {
            // IS also matches NULL with NULL, which = would not, so an older code without an owner
            // is replaced too. The delete is needed because a unique index treats NULLs as
            // different and could not catch such a duplicate. Codes of other owners for the same
            // address stay.
            connection.prepare("DELETE FROM email_codes WHERE email = ? AND account_id IS ?")
                .bindAll(email, owner)
                .run();
            connection
                .prepare("INSERT INTO email_codes (email, account_id, code, expires_at, "
                         "tries_left) VALUES (?, ?, ?, ?, ?)")
                .bindAll(email, owner, code.code, code.expiresAt, tries)
                .run();
        });
    }

    // Spends a try on each live code that could apply: those without an owner and those of this
    // account. With an ownerless code at 3 tries and the account's at 1, both are returned and
    // left at 2 and 0, so the next call returns just the ownerless one. An empty list means there
    // is nothing left to guess.
    std::vector<PendingCode> spendEmailTries(const std::string& email,
                                             const std::string& accountId) override {
        return database_.read([&](Connection& connection) {
            Statement update = connection.prepare(
                "UPDATE email_codes SET tries_left = tries_left - 1 WHERE email = ? AND "
                "(account_id IS NULL OR account_id = ?) AND tries_left > 0 "
                "RETURNING code, expires_at");
            update.bindAll(email, accountId);
            std::vector<PendingCode> codes;
            // Reading until step() is false both collects every returned code and completes the
            // UPDATE.
            while (update.step()) {
                codes.push_back({update.columnText(0), update.columnInt(1)});
            }
            return codes;
        });
    }

    void dropEmailCodes(const std::string& email) override {
        database_.read([&](Connection& connection) {
            // Removes the codes of all owners for this address, including those with no tries
            // left.
            connection.prepare("DELETE FROM email_codes WHERE email = ?").bindAll(email).run();
        });
    }

private:
    // The SQL must have exactly one placeholder, for key; rows after the first are not read.
    std::optional<Account> findOne(const std::string& sql, const std::string& key) {
        return database_.read([&](Connection& connection) -> std::optional<Account> {
            Statement query = connection.prepare(sql);
            query.bindAll(key);
            if (!query.step()) {
                return std::nullopt;
            }
            return accountFromRow(query);
        });
    }

    // Runs an update meant for one row and reports whether it matched. SQLite counts matched rows
    // even when the new value equals the old, so saving an unchanged username still gives true.
    // The values must be passed in placeholder order.
    template <typename... Values> bool changeOne(const char* sql, const Values&... values) {
        return database_.read([&](Connection& connection) {
            connection.prepare(sql).bindAll(values...).run();
            return connection.changes() == 1;
        });
    }

    // Not owned: the database has to live longer than the store.
    Database& database_;
};

} // namespace

std::unique_ptr<AccountStore> makeSqliteAccountStore(Database& database) {
    return std::make_unique<SqliteAccountStore>(database);
}

} // namespace zandel::service
