// Packs a temporary directory with the real pack_assets tool and reads the
// result back through AssetStore.
#include "asset_store.h"
#include "packer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace zandel {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact for the blob. A file that cannot be opened reads as an empty
// string, so a missing output shows up in the checks that follow.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates missing parent directories and replaces an existing file. The temporary stream closes at
// the end of the statement, so the contents are on disk before the tool runs.
void writeFile(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

// The entries view the strings in keys, so the two must stay together. Moving a Manifest keeps the
// views valid, but a copy's entries would still point into the original's keys.
struct Manifest {
    std::vector<AssetEntry> entries;
    std::vector<std::string> keys; // storage for the entries' key views
    std::vector<std::string> hashes;
};

// Reads lines of the form "hash TOKEN" and "entry OFFSET SIZE PLAINSIZE KEY", and skips lines with
// any other start.
Manifest readManifest(const fs::path& path) {
    Manifest m;
    std::istringstream in(readFile(path));
    std::string line;
    std::vector<std::array<std::uint64_t, 3>> numbers;
    while (std::getline(in, line)) {
        if (line.starts_with("hash ")) {
            m.hashes.push_back(line.substr(5));
        } else if (line.starts_with("entry ")) {
            std::istringstream fields(line.substr(6));
            std::array<std::uint64_t, 3> n{};
            fields >> n[0] >> n[1] >> n[2];
            // Drops the single space before the key. The rest of the line is then the key, so
            // "/name with space.css" survives whole.
            fields.get();
            std::string key;
            std::getline(fields, key);
            m.keys.push_back(key);
            numbers.push_back(n);
        }
    }
    // Entries are made only after all keys are stored: a growing vector moves its strings, which
    // would leave earlier views of short keys dangling.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        m.entries.push_back({m.keys[i], numbers[i][0], numbers[i][1], numbers[i][2]});
    return m;
}

class AssetPack : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // directories.
        root_ = fs::temp_directory_path() /
                ("zandel-pack-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        input_ = root_ / "out";
        output_ = root_ / "gen";
        std::string big;
        // The text repeats every 97 lines and comes to about half a megabyte, so it must compress
        // far below the tenth that the round-trip test allows.
        for (int i = 0; i < 20000; ++i)
            big += "line " + std::to_string(i % 97) + " of a larger page\n";
        files_ = {
            {"/index.html", "<!doctype html><p>root</p>"},
            {"/login.html", "<!doctype html><p>root</p>"}, // same bytes as index.html
            {"/404.html", "<p>This page could not be found.</p>"},
            {"/assets/abc.js", "abc"},
            {"/assets/empty.mjs", ""},
            {"/assets/copy.js", "abc"},
            {"/assets/big.txt", big},
            {"/name with space.css", "a{}"},
        };
        // The leading slash is cut because joining a path with an absolute one would discard
        // input_.
        for (const auto& [key, contents] : files_)
            writeFile(input_ / key.substr(1), contents);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Returns the status from std::system, where 0 means the tool succeeded. The quotes keep
    // spaces in the paths together, and only standard output is discarded.
    int runTool() {
        const std::string command = std::string(ZANDEL_PACK_ASSETS) + " '" + input_.string() +
                                    "' '" + output_.string() + "' > /dev/null";
        return std::system(command.c_str());
    }

    fs::path root_, input_, output_;
    std::map<std::string, std::string> files_;
};

TEST_F(AssetPack, RoundTripSharesIdenticalContentsAndHashesScripts) {
    ASSERT_EQ(runTool(), 0);
    for (const char* name : {"assets.bin", "assets.S", "asset_index.cpp", "assets.manifest"})
        EXPECT_TRUE(fs::exists(output_ / name)) << name;

    const std::string blob = readFile(output_ / "assets.bin");
    const Manifest manifest = readManifest(output_ / "assets.manifest");
    // Stops here on a mismatch, since the later checks dereference lookups by key.
    ASSERT_EQ(manifest.entries.size(), files_.size());
    const AssetStore store({reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size()},
                           manifest.entries);

    // Every key decompresses to the original bytes.
    for (const auto& [key, contents] : files_) {
        const AssetEntry* entry = store.find(key);
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(store.read(*entry), contents) << key;
        EXPECT_EQ(entry->plainSize, contents.size()) << key;
    }

    // Identical contents point at one stream; the blob holds each once.
    EXPECT_EQ(store.find("/index.html")->offset, store.find("/login.html")->offset);
    EXPECT_EQ(store.find("/assets/abc.js")->offset, store.find("/assets/copy.js")->offset);
    // Counts each stream once. Of the eight files, login.html shares with index.html and copy.js
    // with abc.js, which leaves six offsets; the empty script has one of its own.
    std::set<std::uint64_t> offsets;
    std::uint64_t streamBytes = 0;
    for (const auto& e : manifest.entries) {
        if (offsets.insert(e.offset).second)
            streamBytes += e.size;
    }
    EXPECT_EQ(offsets.size(), files_.size() - 2);
    // The distinct streams add up to the whole blob, so it holds no padding and no stream without
    // an entry.
    EXPECT_EQ(streamBytes, blob.size());
    EXPECT_LT(store.find("/assets/big.txt")->size, files_["/assets/big.txt"].size() / 10);

    // One token per .js/.mjs file, in key order: abc.js, copy.js, empty.mjs.
    // SHA-256("abc") and SHA-256("") are the published test vectors.
    const std::vector<std::string> expected = {
        "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='",
        "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='",
        "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='",
    };
    // Hashes are listed per file, not per content: abc.js and copy.js share a stream, yet their
    // equal token appears twice.
    EXPECT_EQ(manifest.hashes, expected);

    // The generated index names every key and the blob through .incbin.
    const std::string index = readFile(output_ / "asset_index.cpp");
    EXPECT_NE(index.find("\"/name with space.css\""), std::string::npos);
    EXPECT_NE(index.find("'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"),
              std::string::npos);
    EXPECT_NE(readFile(output_ / "assets.S").find(".incbin"), std::string::npos);
}

// The second run sees the same input, so equal write times mean the outputs were left alone and a
// build that depends on them has nothing to redo.
TEST_F(AssetPack, UnchangedInputLeavesOutputsUntouched) {
    ASSERT_EQ(runTool(), 0);
    const auto stamp = fs::last_write_time(output_ / "asset_index.cpp");
    const auto blobStamp = fs::last_write_time(output_ / "assets.bin");
    ASSERT_EQ(runTool(), 0);
    EXPECT_EQ(fs::last_write_time(output_ / "asset_index.cpp"), stamp);
    EXPECT_EQ(fs::last_write_time(output_ / "assets.bin"), blobStamp);

    // A changed file is packed again.
    writeFile(input_ / "404.html", "<p>changed</p>");
    ASSERT_EQ(runTool(), 0);
    // Both outputs are read again after the third run, because the offsets in the manifest only
    // fit the blob written with it.
    const Manifest manifest = readManifest(output_ / "assets.manifest");
    const std::string blob = readFile(output_ / "assets.bin");
    const AssetStore store({reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size()},
                           manifest.entries);
    EXPECT_EQ(store.read(*store.find("/404.html")), "<p>changed</p>");
}

TEST_F(AssetPack, MissingInputDirectoryFails) {
    // SetUp has already created the input, so it is removed to make the tool fail.
    fs::remove_all(input_);
    EXPECT_NE(runTool(), 0);
}

// Calls the hash function directly, without the tool. "abc" fits in one 64-byte SHA-256 block,
// while 56 bytes plus the padding byte and the 8-byte length make 65, so the second vector also
// covers padding that spills into another block.
TEST(ScriptHashToken, MatchesKnownDigests) {
    EXPECT_EQ(pack::scriptHashToken("abc"),
              "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
    // 56-byte vector from FIPS 180-2.
    EXPECT_EQ(pack::scriptHashToken("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "'sha256-JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE='");
}

} // namespace
} // namespace zandel
