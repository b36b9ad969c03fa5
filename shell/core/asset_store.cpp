#include "asset_store.h"

#include <algorithm>
#include <brotli/decode.h>

namespace zandel {

const AssetEntry* AssetStore::find(std::string_view key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const AssetEntry& e, std::string_view k) { return e.key < k; });
    if (it == entries_.end() || it->key != key)
        return nullptr;
    return &*it;
}

std::optional<std::string> AssetStore::read(const AssetEntry& entry) const {
    if (entry.offset > blob_.size() || entry.size > blob_.size() - entry.offset)
        return std::nullopt;
    std::string plain(entry.plainSize, '\0');
    std::size_t decodedSize = plain.size();
    const auto result =
        BrotliDecoderDecompress(entry.size, blob_.data() + entry.offset, &decodedSize,
                                reinterpret_cast<std::uint8_t*>(plain.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != entry.plainSize)
        return std::nullopt;
    return plain;
}

} // namespace zandel
