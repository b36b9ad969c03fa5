#pragma once
// Files of submitted apps: the actions named in a backend's Python source, the
// reading of a frontend folder, the safe path of a live frontend's file from a
// request path, and the frontend folders kept in the data folder before the files
// moved into the database.
#include "developer/developer_store.h"
#include "developer/frontend_file_store.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zandel::service {

// An app name is a path segment of its public page: 1 to 63 of a-z, 0-9, "-" and
// "_", starting with a letter or digit.
bool isValidAppName(std::string_view name);

// The actions of a backend: every top-level "def name(params):" whose name does not
// start with "_", with each parameter's annotation as its type ("any" without one).
std::vector<AppAction> actionsFromPython(std::string_view source, std::int64_t createdAt);

// Limits of one frontend: its files, their bytes together, and one file's bytes.
constexpr std::size_t kFrontendFileLimit = 2000;
constexpr std::uintmax_t kFrontendByteLimit = 50ull * 1024 * 1024;
constexpr std::uintmax_t kFrontendOneFileLimit = 16ull * 1024 * 1024;

// The regular files under `folder` with their paths inside it, leaving out
// symbolic links and hidden entries; or why the folder was refused (not a folder,
// too many files, too large, unreadable).
std::variant<std::vector<FrontendFile>, std::string>
readFrontendFolder(const std::filesystem::path& folder);

// The path inside a frontend that a request for `relative` (what follows
// "<name>/current/") names: "" and a trailing "/" mean index.html. nullopt for any
// path that could leave the frontend or name a hidden file (".." or "." segments,
// a leading ".", backslashes, NUL, empty segments).
std::optional<std::string> hostedPath(std::string_view relative);

// Where a frontend's files were kept in the data folder before they moved into the
// database: `<dataDir>/<folder>`, or nullopt when the folder key would leave it.
std::optional<std::filesystem::path> legacyFrontendFolder(const std::filesystem::path& dataDir,
                                                          const std::string& folder);

// Moves the frontends still kept in the data folder (`<dataDir>/<folder>`, written
// before the files went into the database) into `files`, once: a build already in
// the database is left alone. The folders stay on disk. Returns the builds moved.
int importFrontendFolders(DeveloperStore& developers, FrontendFileStore& files,
                          const std::filesystem::path& dataDir);

// The folders under `dataDir` that held the files of the account's apps before the
// files went into the database: found before the account is deleted, removed after.
std::vector<std::filesystem::path> appFoldersOfAccount(DeveloperStore& store,
                                                       const std::filesystem::path& dataDir,
                                                       const std::string& accountId);

// Removes the folders; a folder that cannot be removed is logged and left.
void removeAppFolders(const std::vector<std::filesystem::path>& folders);

// The Content-Type for a file by its extension.
std::string contentTypeFor(const std::filesystem::path& file);

} // namespace zandel::service
