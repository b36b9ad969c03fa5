// Builds an in-memory asset store from (key, contents) pairs for tests.
#pragma once

#include "asset_store.h"
#include "packer.h"

#include <string>
#include <utility>
#include <vector>

namespace zandel::test {

class TestStore {
public:
    explicit TestStore(std::vector<pack::SourceFile> files);
    const AssetStore& store() const { return store_; }

private:
    pack::PackedStore packed_;
    std::vector<AssetEntry> entries_;
    AssetStore store_;
};

} // namespace zandel::test
