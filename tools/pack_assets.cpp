// pack_assets INPUT_DIR OUTPUT_DIR
// Packs every file of INPUT_DIR into OUTPUT_DIR/{assets.bin, assets.S,
// asset_index.cpp, assets.manifest}. When the input has not changed since
// the last run nothing is rewritten, so the program is not relinked.
#include "packer.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Leaves the file (and its time stamp) alone when the contents are equal.
void writeIfChanged(const fs::path& path, const std::string& contents) {
    // Both sides are compared byte for byte, so a missing file or a single differing byte leads to
    // a rewrite.
    if (fs::exists(path) && readFile(path) == contents)
        return;
    // The temporary sits beside its target, so the rename stays in one directory and the old
    // contents remain in place until then.
    const fs::path temporary = path.string() + ".tmp";
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << contents;
        if (!out)
            throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

int run(const fs::path& input, const fs::path& output) {
    // Reading comes first, so a missing input directory throws before the output directory is
    // created.
    const auto files = zandel::pack::readSourceFiles(input);
    fs::create_directories(output);
    const fs::path manifestPath = output / "assets.manifest";
    const fs::path blobPath = output / "assets.bin";
    const bool outputsExist = fs::exists(blobPath) && fs::exists(output / "assets.S") &&
                              fs::exists(output / "asset_index.cpp") && fs::exists(manifestPath);
    // Keys count as well as contents, so renaming an asset also forces a repack. A manifest
    // without a digest line yields "", which never equals a hex digest.
    if (outputsExist &&
        zandel::pack::manifestDigest(readFile(manifestPath)) == zandel::pack::inputDigest(files)) {
        std::printf("pack_assets: %zu files unchanged\n", files.size());
        return 0;
    }
    const auto store = zandel::pack::pack(files);
    writeIfChanged(blobPath, store.blob);
    // Holds the blob's path, not its bytes, so it stays the same when only assets change.
    writeIfChanged(output / "assets.S", zandel::pack::assemblySource(blobPath));
    writeIfChanged(output / "asset_index.cpp", zandel::pack::indexSource(store));
    // Written last: if an earlier write throws, the new digest is not recorded and the next run
    // packs again.
    writeIfChanged(manifestPath, zandel::pack::manifestText(store));
    // Duplicates count each time here but once in the blob: two equal 100-byte files add 200.
    std::size_t plain = 0;
    for (const auto& file : files)
        plain += file.contents.size();
    std::printf("pack_assets: %zu files, %zu bytes plain, %zu bytes packed, %zu scripts\n",
                files.size(), plain, store.blob.size(), store.scriptHashes.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pack_assets INPUT_DIR OUTPUT_DIR\n");
        return 2;
    }
    try {
        return run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pack_assets: %s\n", e.what());
        return 1;
    }
}
