#pragma once
// Accounts, sign-up codes and email-change codes.
#include <cstdint>
#include <optional>
#include <string>

namespace zandel::service {

struct Account {
    std::string id;
    std::string username;
    std::string email;        // lower case
    std::string passwordHash; // empty for Google-only accounts
    std::optional<std::string> googleSubject;
    bool verified = false;
    std::int64_t createdAt = 0;
};

struct PendingCode {
    std::string code;
    std::int64_t expiresAt = 0;
};

class AccountStore {
public:
    virtual ~AccountStore() = default;

    virtual std::optional<Account> findById(const std::string& id) = 0;
    virtual std::optional<Account> findVerifiedByEmail(const std::string& email) = 0;
    virtual std::optional<Account> findByGoogleSubject(const std::string& subject) = 0;

    // Stores an unverified account with its sign-up code. Earlier unverified
    // accounts with the same email are removed in the same transaction.
    virtual void createPending(const Account& account, const PendingCode& code, int tries) = 0;
    // Spends one try of the account's sign-up code and returns the code; nullopt
    // when there is no code or no try left.
    virtual std::optional<PendingCode> spendSignupTry(const std::string& accountId) = 0;
    // Marks the account verified and drops its code; false when another verified
    // account took the email in the meantime.
    virtual bool markVerified(const std::string& accountId) = 0;

    // Stores a verified account (Google sign-in); false when the email is taken.
    virtual bool createVerified(const Account& account) = 0;
    virtual bool linkGoogleSubject(const std::string& accountId, const std::string& subject) = 0;

    virtual bool updateUsername(const std::string& accountId, const std::string& username) = 0;
    // false when the account is unknown or the email belongs to another account.
    virtual bool updateEmail(const std::string& accountId, const std::string& email) = 0;
    virtual bool updatePasswordHash(const std::string& accountId, const std::string& hash) = 0;
    // The stored profile picture (PNG bytes), if any.
    virtual std::optional<std::string> picture(const std::string& accountId) = 0;

    // Removes the account and every row that belongs to it, in one transaction.
    virtual bool deleteAccount(const std::string& accountId) = 0;

    // Email-change codes, keyed by the new address.
    virtual void saveEmailCode(const std::string& email, const PendingCode& code) = 0;
    // Removes and returns the address's code.
    virtual std::optional<PendingCode> takeEmailCode(const std::string& email) = 0;
};

} // namespace zandel::service
