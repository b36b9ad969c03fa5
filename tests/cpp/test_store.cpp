/*
 * Sorts the files by key, packs them, and builds an AssetStore from the entries and a pointer into
 * the blob that packed_ keeps.
 */
#include "test_store.h"

#include <algorithm>

namespace zandel::test {

TestStore::TestStore(std::vector<pack::SourceFile> files) {
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.key < b.key; });
    packed_ = pack::pack(files, 5);
    for (const auto& e : packed_.entries)
        entries_.push_back({e.key, e.offset, e.size, e.plainSize});
    store_ = AssetStore(
        {reinterpret_cast<const std::uint8_t*>(packed_.blob.data()), packed_.blob.size()},
        entries_);
}

} // namespace zandel::test
