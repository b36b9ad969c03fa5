#pragma once
// Files of submitted apps: the actions named in a backend's Python source, the
// copy of a frontend folder into the data folder, and the safe lookup of a file
// of a live frontend from a request path.
#include "developer/developer_store.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandel::service {

// An app name is a path segment of its public page: 1 to 63 of a-z, 0-9, "-" and
// "_", starting with a letter or digit.
bool isValidAppName(std::string_view name);

// The actions of a backend: every top-level "def name(params):" whose name does not
// start with "_", with each parameter's annotation as its type ("any" without one).
std::vector<AppAction> actionsFromPython(std::string_view source, std::int64_t createdAt);

// Copies the regular files under `from` into `to` (created), leaving out symbolic
// links and hidden entries. Returns "" or why the copy was refused (too many files,
// too large, unreadable).
std::string copyFrontendFolder(const std::filesystem::path& from, const std::filesystem::path& to);

// The file a request for `relative` (what follows "<name>/current/") names inside
// `root`: "" and a trailing "/" mean index.html. nullopt for any path that could
// leave the folder (".." or "." segments, backslashes, NUL, empty segments) or
// does not name a regular file.
std::optional<std::filesystem::path> hostedFile(const std::filesystem::path& root,
                                                std::string_view relative);

// The folders under `dataDir` that hold the files of the account's apps (every
// build of each frontend): found before the account is deleted, removed after.
std::vector<std::filesystem::path> appFoldersOfAccount(DeveloperStore& store,
                                                       const std::filesystem::path& dataDir,
                                                       const std::string& accountId);

// Removes the folders; a folder that cannot be removed is logged and left.
void removeAppFolders(const std::vector<std::filesystem::path>& folders);

// The Content-Type for a file by its extension.
std::string contentTypeFor(const std::filesystem::path& file);

} // namespace zandel::service
