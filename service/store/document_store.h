#pragma once
// Documents and their public shares.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zandel::service {

struct Document {
    std::int64_t id = 0;
    std::string name;
    std::string content;
    std::string source;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
};

// A published snapshot of a document.
struct SharedDocument {
    std::string id;
    std::string title;
    std::string content;
    std::string creationDate; // as the client sent it
    std::int64_t createdAt = 0;
};

class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    // The account's documents, newest change first.
    virtual std::vector<Document> listDocuments(const std::string& accountId) = 0;
    // Creates the document, or replaces the content of the one with this name.
    virtual void saveDocument(const std::string& accountId, const std::string& name,
                              const std::string& content, const std::string& source,
                              std::int64_t now) = 0;
    virtual std::optional<Document> findDocument(const std::string& accountId,
                                                 const std::string& name) = 0;

    virtual void createShare(const std::string& accountId, const SharedDocument& share) = 0;
    // false when there was no such share.
    virtual bool deleteShare(const std::string& shareId) = 0;
    // The shared snapshot, or nullopt when the share does not exist (or was revoked).
    virtual std::optional<SharedDocument> sharedDocument(const std::string& shareId) = 0;
};

} // namespace zandel::service
