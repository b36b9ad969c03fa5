#include "packer.h"

#include <algorithm>
#include <atomic>
#include <brotli/encode.h>
#include <fstream>
#include <glib.h>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zandel::pack {

namespace {

namespace fs = std::filesystem;

struct ChecksumFree {
    void operator()(GChecksum* c) const { g_checksum_free(c); }
};
struct GFree {
    void operator()(gchar* p) const { g_free(p); }
};

std::string sha256Raw(const std::string& data) {
    std::unique_ptr<GChecksum, ChecksumFree> checksum(g_checksum_new(G_CHECKSUM_SHA256));
    g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(data.data()),
                      static_cast<gssize>(data.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum.get(), digest, &length);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool isScript(const std::string& key) {
    return key.ends_with(".js") || key.ends_with(".mjs");
}

bool isText(const std::string& key) {
    for (const char* ext : {".html", ".js", ".mjs", ".css", ".json", ".svg", ".txt", ".map"}) {
        if (key.ends_with(ext))
            return true;
    }
    return false;
}

std::string compress(const std::string& plain, int quality, bool text) {
    std::string out(BrotliEncoderMaxCompressedSize(plain.size()), '\0');
    std::size_t size = out.size();
    const bool ok = BrotliEncoderCompress(
        quality, BROTLI_DEFAULT_WINDOW, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC, plain.size(),
        reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
        reinterpret_cast<std::uint8_t*>(out.data()));
    if (!ok)
        throw std::runtime_error("Brotli compression failed");
    out.resize(size);
    return out;
}

// A C++ string literal for any bytes; octal escapes are always three digits
// so a following digit cannot join them.
std::string cppLiteral(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\' || c == '?' || c < 0x20 || c >= 0x7F) {
            char buffer[5];
            std::snprintf(buffer, sizeof buffer, "\\%03o", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

std::vector<SourceFile> readSourceFiles(const fs::path& dir) {
    if (!fs::is_directory(dir))
        throw std::runtime_error("asset directory not found: " + dir.string());
    std::vector<SourceFile> files;
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
        if (!item.is_regular_file())
            continue;
        std::string key = "/";
        key += fs::relative(item.path(), dir).generic_string();
        if (key.find('\n') != std::string::npos || key.find('\r') != std::string::npos)
            throw std::runtime_error("file name with a line break: " + item.path().string());
        std::ifstream in(item.path(), std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        if (!in)
            throw std::runtime_error("cannot read " + item.path().string());
        files.push_back({std::move(key), contents.str()});
    }
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
    return files;
}

std::string inputDigest(const std::vector<SourceFile>& files) {
    std::string all;
    for (const auto& file : files) {
        all += file.key;
        all += '\0';
        all += sha256Raw(file.contents);
    }
    return hex(sha256Raw(all));
}

std::string scriptHashToken(const std::string& contents) {
    const std::string digest = sha256Raw(contents);
    std::unique_ptr<gchar, GFree> encoded(
        g_base64_encode(reinterpret_cast<const guchar*>(digest.data()), digest.size()));
    return "'sha256-" + std::string(encoded.get()) + "'";
}

PackedStore pack(const std::vector<SourceFile>& files, int quality) {
    // One blob per distinct content, in order of first appearance.
    std::map<std::string, std::size_t> blobByDigest;
    std::vector<const SourceFile*> uniqueFiles;
    std::vector<std::size_t> blobOfFile;
    for (const auto& file : files) {
        auto [it, inserted] = blobByDigest.emplace(sha256Raw(file.contents), uniqueFiles.size());
        if (inserted)
            uniqueFiles.push_back(&file);
        blobOfFile.push_back(it->second);
    }

    // Quality 11 is slow; spread the streams over two threads.
    std::vector<std::string> compressed(uniqueFiles.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next++; i < uniqueFiles.size(); i = next++)
            compressed[i] =
                compress(uniqueFiles[i]->contents, quality, isText(uniqueFiles[i]->key));
    };
    std::thread helper(worker);
    worker();
    helper.join();

    PackedStore store;
    std::vector<std::uint64_t> offsets;
    for (const auto& stream : compressed) {
        offsets.push_back(store.blob.size());
        store.blob += stream;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::size_t b = blobOfFile[i];
        store.entries.push_back(
            {files[i].key, offsets[b], compressed[b].size(), files[i].contents.size()});
        if (isScript(files[i].key))
            store.scriptHashes.push_back(scriptHashToken(files[i].contents));
    }
    store.digest = inputDigest(files);
    return store;
}

std::string manifestText(const PackedStore& store) {
    std::string out = "digest " + store.digest + "\n";
    for (const auto& e : store.entries) {
        out += "entry " + std::to_string(e.offset) + " " + std::to_string(e.size) + " " +
               std::to_string(e.plainSize) + " " + e.key + "\n";
    }
    for (const auto& token : store.scriptHashes)
        out += "hash " + token + "\n";
    return out;
}

std::string manifestDigest(const std::string& manifest) {
    if (!manifest.starts_with("digest "))
        return "";
    return manifest.substr(7, manifest.find('\n') - 7);
}

std::string indexSource(const PackedStore& store) {
    std::string out = "// Generated by pack_assets from the page build. Do not edit.\n"
                      "#include \"asset_store.h\"\n\n"
                      "#include <array>\n\n"
                      "extern \"C\" const std::uint8_t zandel_asset_blob[];\n\n"
                      "namespace zandel {\n\nnamespace {\n\n";
    out += "constexpr std::size_t kBlobSize = " + std::to_string(store.blob.size()) + ";\n\n";
    out += "constexpr std::array<AssetEntry, " + std::to_string(store.entries.size()) +
           "> kEntries = {{\n";
    for (const auto& e : store.entries) {
        out += "    {" + cppLiteral(e.key) + ", " + std::to_string(e.offset) + ", " +
               std::to_string(e.size) + ", " + std::to_string(e.plainSize) + "},\n";
    }
    out += "}};\n\n} // namespace\n\n";
    out += "AssetStore builtinAssetStore() {\n"
           "    return AssetStore({zandel_asset_blob, kBlobSize}, kEntries);\n}\n\n";
    out += "std::vector<std::string> builtinScriptHashes() {\n    return {\n";
    for (const auto& token : store.scriptHashes)
        out += "        " + cppLiteral(token) + ",\n";
    out += "    };\n}\n\n} // namespace zandel\n";
    return out;
}

std::string assemblySource(const fs::path& blobPath) {
    std::string path;
    for (const char c : fs::absolute(blobPath).string()) {
        if (c == '"' || c == '\\')
            path += '\\';
        path += c;
    }
    return "/* Generated by pack_assets. Do not edit. */\n"
           "    .section .rodata.zandel_assets,\"a\"\n"
           "    .balign 16\n"
           "    .globl zandel_asset_blob\n"
           "    .type zandel_asset_blob, @object\n"
           "zandel_asset_blob:\n"
           "    .incbin \"" +
           path +
           "\"\n"
           "    .byte 0\n"
           "    .section .note.GNU-stack,\"\",@progbits\n";
}

} // namespace zandel::pack
