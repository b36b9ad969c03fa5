// Read-only view of the packed asset store: a table of keys pointing into
// one blob of Brotli streams. Identical files share one stream.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zandel {

struct AssetEntry {
    std::string_view key; // absolute path, e.g. "/index.html"
    std::uint64_t offset; // into the blob
    std::uint64_t size;   // compressed size
    std::uint64_t plainSize;
};

class AssetStore {
public:
    AssetStore() = default;
    // `entries` must be sorted by key; both spans must outlive the store.
    AssetStore(std::span<const std::uint8_t> blob, std::span<const AssetEntry> entries)
        : blob_(blob), entries_(entries) {}

    const AssetEntry* find(std::string_view key) const;
    std::span<const AssetEntry> entries() const { return entries_; }
    std::size_t blobSize() const { return blob_.size(); }

    // Decompresses an entry in full; nullopt when the stream is damaged.
    std::optional<std::string> read(const AssetEntry& entry) const;

private:
    std::span<const std::uint8_t> blob_;
    std::span<const AssetEntry> entries_;
};

// The store compiled into the program by the asset packer.
AssetStore builtinAssetStore();
std::vector<std::string> builtinScriptHashes();

} // namespace zandel
