#pragma once
// Accounts, sign-up codes and email-change codes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zandel::service {

struct Account {
    std::string id;
    std::string username;
    std::string email;        // lower case
    std::string passwordHash; // empty for Google-only accounts
    std::optional<std::string> googleSubject;
    bool verified = false;
    std::int64_t createdAt = 0;
    // The address was proven by its owner: a mailed code typed back, or Google's word.
    // Only such an address may link a Google sign-in to the account.
    bool emailProven = false;
};

struct PendingCode {
    std::string code;
    std::int64_t expiresAt = 0;
};

// A sign-up code together with the address it was mailed to.
struct PendingSignup {
    PendingCode code;
    std::string email;
};

class AccountStore {
public:
    virtual ~AccountStore() = default;

    virtual std::optional<Account> findById(const std::string& id) = 0;
    virtual std::optional<Account> findVerifiedByEmail(const std::string& email) = 0;
    virtual std::optional<Account> findByGoogleSubject(const std::string& subject) = 0;

    // Stores an unverified account with its sign-up code. Earlier unverified
    // accounts with the same email stay: the first one to type its code wins.
    virtual void createPending(const Account& account, const PendingCode& code, int tries) = 0;
    // Spends one try of the account's sign-up code and returns the code with the
    // account's address; nullopt when there is no code or no try left.
    virtual std::optional<PendingSignup> spendSignupTry(const std::string& accountId) = 0;
    // Marks the account verified with a proven address, drops its code and the
    // other unverified sign-ups for the address; false when another verified
    // account took the email in the meantime.
    virtual bool markVerified(const std::string& accountId) = 0;
    // Removes unverified accounts created before `createdBefore`; returns how many.
    virtual int purgeUnverified(std::int64_t createdBefore) = 0;

    // Stores a verified account (Google sign-in, with its emailProven); false when
    // the email is taken.
    virtual bool createVerified(const Account& account) = 0;
    virtual bool linkGoogleSubject(const std::string& accountId, const std::string& subject) = 0;

    virtual bool updateUsername(const std::string& accountId, const std::string& username) = 0;
    // Sets the account's address and whether it was proven; false when the account
    // is unknown or the email belongs to another account.
    virtual bool updateEmail(const std::string& accountId, const std::string& email,
                             bool proven) = 0;
    virtual bool updatePasswordHash(const std::string& accountId, const std::string& hash) = 0;
    // The stored profile picture (PNG bytes), if any.
    virtual std::optional<std::string> picture(const std::string& accountId) = 0;

    // Removes the account and every row that belongs to it, in one transaction.
    virtual bool deleteAccount(const std::string& accountId) = 0;

    // Email-change codes, keyed by the new address and the account that asked for
    // it (empty: a request that named no account). A new code replaces the earlier
    // one of the same address and account.
    virtual void saveEmailCode(const std::string& email, const std::string& accountId,
                               const PendingCode& code, int tries) = 0;
    // Spends one try of each code the account may use for the address (its own and
    // the unbound one) and returns those codes; empty when none has a try left.
    virtual std::vector<PendingCode> spendEmailTries(const std::string& email,
                                                     const std::string& accountId) = 0;
    // Removes every code for the address (once it was used).
    virtual void dropEmailCodes(const std::string& email) = 0;
};

} // namespace zandel::service
