// Packs a directory of page files into the asset store: one blob of
// Brotli streams (identical files stored once), an index and the script
// hash list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zandel::pack {

struct SourceFile {
    std::string key; // "/" + path relative to the input directory
    std::string contents;
};

struct IndexEntry {
    std::string key;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t plainSize;
};

struct PackedStore {
    std::string blob;
    std::vector<IndexEntry> entries; // sorted by key
    std::vector<std::string> scriptHashes;
    std::string digest; // identifies the input (keys and contents)
};

// Every regular file below `dir`, sorted by key. Throws on I/O errors.
std::vector<SourceFile> readSourceFiles(const std::filesystem::path& dir);

// Hex SHA-256 over all keys and contents; equal input gives equal digest.
std::string inputDigest(const std::vector<SourceFile>& files);

// "'sha256-" + Base64 of the SHA-256 of `contents` + "'".
std::string scriptHashToken(const std::string& contents);

PackedStore pack(const std::vector<SourceFile>& files, int quality = 11);

// Output files, named inside the output directory.
std::string manifestText(const PackedStore& store);
std::string indexSource(const PackedStore& store);
std::string assemblySource(const std::filesystem::path& blobPath);

// The digest recorded in a manifest, or "" when there is none.
std::string manifestDigest(const std::string& manifest);

} // namespace zandel::pack
