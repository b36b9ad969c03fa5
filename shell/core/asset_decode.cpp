// Decompression of stored assets (Brotli), apart from the lookup so that a
// build without the Brotli library can still use the store's index.
#include "asset_store.h"

#include <brotli/decode.h>

namespace zandel {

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
