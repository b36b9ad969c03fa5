/*
 * Finds an asset by binary search over the sorted keys, returning a pointer into the table or
 * nullptr.
 */
#include "asset_store.h"

#include <algorithm>

namespace zandel {

const AssetEntry* AssetStore::find(std::string_view key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const AssetEntry& e, std::string_view k) { return e.key < k; });
    if (it == entries_.end() || it->key != key)
        return nullptr;
    return &*it;
}

} // namespace zandel
