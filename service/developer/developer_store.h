#pragma once
// Developers, their submitted apps (backend with actions, optional frontend), the
// review states and the messages between a developer and the reviewers. A
// developer is known only by the SHA-256 of the key; the key itself is never stored.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zandel::service {

class Database;

struct AppAction {
    std::string actionId;
    std::string entrypoint;
    std::int64_t createdAt = 0;
    std::vector<std::pair<std::string, std::string>> payload; // (name, type)
};

struct AppFrontend {
    std::string buildId; // "STAGING:<id>" while under review
    std::string authorized = "PENDING";
    std::string status = "NOT_LIVE"; // LIVE, NOT_LIVE or DELETED
    std::string folder;              // key of the build's files in the frontend file store
                                     // (builds stored before: also their data-folder path)
    std::string denialReason;
};

struct DeveloperApp {
    std::string id;
    std::string name; // also the path segment of its public page
    std::string developerKeyHash;
    std::string author;
    std::string description;
    std::string category;
    std::string authorized = "PENDING"; // backend review: PENDING, AUTHORIZED or DENIED
    std::string appStatus = "NOT_LIVE"; // LIVE once approved
    std::string sourceCode;
    std::string denialReason;
    std::int64_t createdAt = 0;
    std::vector<AppAction> actions;
    std::optional<AppFrontend> frontend;
};

struct AppMessage {
    std::string from; // "dev" or "reviewer"
    std::string message;
    std::string timestamp;
    std::int64_t createdAt = 0;
};

class DeveloperStore {
public:
    virtual ~DeveloperStore() = default;

    // false when the key is already registered.
    virtual bool registerDeveloper(const std::string& keyHash, const std::string& accountId,
                                   std::int64_t now) = 0;
    virtual bool developerExists(const std::string& keyHash) = 0;
    // The account that registered the key.
    virtual std::optional<std::string> accountOf(const std::string& keyHash) = 0;

    // The developer's apps, oldest first.
    virtual std::vector<DeveloperApp> appsOf(const std::string& keyHash) = 0;
    // Every app, oldest first (reviewers, the catalogue).
    virtual std::vector<DeveloperApp> allApps() = 0;
    virtual std::optional<DeveloperApp> findById(const std::string& appId) = 0;
    virtual std::optional<DeveloperApp> findByName(const std::string& name) = 0;

    // Stores the app with its actions and frontend in one transaction, replacing
    // what was stored under its id. false when another app has the name.
    virtual bool saveApp(const DeveloperApp& app) = 0;

    virtual void addMessage(const std::string& appId, const AppMessage& message) = 0;
    // The app's messages, oldest first.
    virtual std::vector<AppMessage> messages(const std::string& appId) = 0;
};

std::unique_ptr<DeveloperStore> makeSqliteDeveloperStore(Database& database);

// The tables of the store, as one schema step (appended to the service's migrations).
extern const char* const kDeveloperTablesSql;

} // namespace zandel::service
