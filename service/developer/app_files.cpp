/*
 * Turns submitted apps into data the stores can hold. Python source is scanned as text, without
 * being run, into a list of actions, and a frontend folder is walked into files held in memory, or
 * into a sentence saying why it was refused. Request paths and stored folder keys pass through
 * checks that work on the text alone before they are used as paths. The import of older frontends
 * chains these steps: folder key to path, folder to files, files to store. Account cleanup runs in
 * two steps, because matching apps to an account needs their rows, while the removal needs just
 * the collected paths.
 */
#include "developer/app_files.h"

#include "core/log.h"
#include "core/text.h"

#include <fstream>
#include <sstream>

namespace zandel::service {

namespace {

// Compares against ASCII ranges rather than using isalpha, so the result does not depend on the
// locale and a negative char is simply no letter.
bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isIdentifierChar(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Parameter lists may run over lines, so line breaks count as blanks.
std::string trimmed(std::string_view text) {
    // The emptiness test must come first, as front() on an empty view is undefined. Text made of
    // blanks alone ends up empty, which the callers use to spot a missing name or type.
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// Splits a parameter list at top-level commas (annotations may hold brackets).
std::vector<std::string> splitParameters(std::string_view list) {
    std::vector<std::string> parameters;
    // Counts the brackets still open, with all three kinds sharing one counter. In "a: dict[str,
    // int] = {}, b" the first comma is met at depth 1 and stays in the text, the second at depth 0
    // and splits, giving "a: dict[str, int] = {}" and "b".
    int depth = 0;
    std::string current;
    for (char c : list) {
        if (c == '[' || c == '(' || c == '{') {
            ++depth;
        } else if (c == ']' || c == ')' || c == '}') {
            --depth;
        }
        if (c == ',' && depth == 0) {
            parameters.push_back(trimmed(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // The last parameter has no comma after it, so it is added here. The blank test keeps "()"
    // from yielding a parameter and lets "a, b," give two, not three.
    if (!trimmed(current).empty()) {
        parameters.push_back(trimmed(current));
    }
    return parameters;
}

} // namespace

bool isValidAppName(std::string_view name) {
    // The empty test guards the front() calls after it. "my-app_2" passes, while "-app" and
    // "My-App" do not.
    if (name.empty() || name.size() > 63 || name.front() == '-' || name.front() == '_') {
        return false;
    }
    for (char c : name) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// Reads line by line for the start of a function, then searches the whole source for its parameter
// list, since that may end on a later line. The scan still goes on with the very next line
// afterwards.
std::vector<AppAction> actionsFromPython(std::string_view source, std::int64_t createdAt) {
    std::vector<AppAction> actions;
    std::size_t lineStart = 0;
    while (lineStart < source.size()) {
        std::size_t lineEnd = source.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = source.size();
        }
        std::string_view line = source.substr(lineStart, lineEnd - lineStart);
        // For a last line without a line break this is size + 1, which ends the loop.
        const std::size_t nextStart = lineEnd + 1;
        std::string_view rest;
        // The keyword has to stand in the first column, so methods and nested functions, being
        // indented, give no action. A shorter line is harmless: substr then returns what there is.
        if (line.substr(0, 4) == "def ") {
            rest = line.substr(4);
        } else if (line.substr(0, 10) == "async def ") {
            rest = line.substr(10);
        }
        while (!rest.empty() && rest.front() == ' ') {
            rest.remove_prefix(1);
        }
        std::size_t nameEnd = 0;
        while (nameEnd < rest.size() && isIdentifierChar(rest[nameEnd])) {
            ++nameEnd;
        }
        const std::string_view name = rest.substr(0, nameEnd);
        // A line without a definition leaves `rest` empty and therefore `name` empty too. Past
        // this test `rest` points into `line`, which the pointer subtraction below relies on.
        if (!name.empty() && isIdentifierStart(name.front()) && name.front() != '_') {
            // The parameter list may run over several lines.
            const std::size_t open =
                source.find('(', lineStart + (rest.data() - line.data()) + nameEnd);
            std::size_t close = open;
            int depth = 0;
            // Looks for the bracket that closes the first one, so a default such as "size=(1, 2)"
            // does not end the list early. The depth drops for each ")" and the loop stops where
            // it reaches 0. When no "(" was found, `close` is npos and the loop does not run.
            for (; close != std::string_view::npos && close < source.size(); ++close) {
                if (source[close] == '(') {
                    ++depth;
                } else if (source[close] == ')' && --depth == 0) {
                    break;
                }
            }
            // A list that is never closed leaves `close` at the end of the source, and the
            // function is passed over.
            if (open != std::string_view::npos && close < source.size()) {
                AppAction action;
                action.actionId = std::string(name);
                action.entrypoint = std::string(name);
                action.createdAt = createdAt;
                for (const std::string& parameter :
                     splitParameters(source.substr(open + 1, close - open - 1))) {
                    // The default value is cut off before the colon is looked for, so a colon
                    // inside a default such as "{'a': 1}" is not taken for an annotation. "x: int
                    // = 5" becomes "x: int " and then the pair (x, int); "b=2" becomes (b, any).
                    std::string declared = parameter.substr(0, parameter.find('='));
                    const std::size_t colon = declared.find(':');
                    std::string parameterName = trimmed(declared.substr(0, colon));
                    std::string type =
                        colon == std::string::npos ? "any" : trimmed(declared.substr(colon + 1));
                    // Leaves out what a caller does not pass by name: "self", "*args", "**kwargs"
                    // and the bare "*" and "/" markers. The empty test comes first to guard
                    // front().
                    if (parameterName.empty() || parameterName == "self" ||
                        parameterName.front() == '*' || parameterName == "/") {
                        continue;
                    }
                    action.payload.emplace_back(parameterName, type.empty() ? "any" : type);
                }
                actions.push_back(std::move(action));
            }
        }
        lineStart = nextStart;
    }
    return actions;
}

std::variant<std::vector<FrontendFile>, std::string>
readFrontendFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    // symlink_status looks at the entry itself, so a link to a folder is refused as well. A
    // missing path is also reported as not being a folder.
    if (!fs::is_directory(fs::symlink_status(folder, error))) {
        return "the frontend folder " + folder.string() + " is not a folder";
    }
    std::vector<FrontendFile> files;
    std::uintmax_t bytes = 0;
    // Symbolic links are not followed, so nothing outside the folder is read.
    fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
    if (error) {
        return "the frontend folder could not be read: " + error.message();
    }
    for (auto end = fs::recursive_directory_iterator(); walk != end; walk.increment(error)) {
        if (error) {
            return "the frontend folder could not be read: " + error.message();
        }
        // A hidden folder is skipped with all it holds: without disable_recursion_pending the walk
        // would still descend into it after the `continue`.
        if (walk->path().filename().string().front() == '.') {
            if (walk->is_directory(error)) {
                walk.disable_recursion_pending();
            }
            continue;
        }
        // Folders and symbolic links stop here. For a folder that skips just the entry; the walk
        // goes on into its contents.
        if (!fs::is_regular_file(walk->symlink_status(error))) {
            continue;
        }
        const std::uintmax_t size = walk->file_size(error);
        if (error) {
            return "a frontend file could not be read: " + error.message();
        }
        if (size > kFrontendOneFileLimit) {
            return "a frontend file is larger than 16 MB";
        }
        bytes += size;
        // Checked before the file is opened, so content beyond the limits is not loaded. The
        // 2000th file still passes and the 2001st is refused; exactly 50 MB in total passes too.
        if (files.size() + 1 > kFrontendFileLimit || bytes > kFrontendByteLimit) {
            return "the frontend folder holds more than 2000 files or 50 MB";
        }
        std::ifstream input(walk->path(), std::ios::binary);
        std::ostringstream content;
        content << input.rdbuf();
        // A file that could not be opened has its fail bit set without the end-of-file bit and is
        // refused here. An empty file passes and is kept with empty content.
        if (!input.good() && !input.eof()) {
            return "a frontend file could not be read";
        }
        // The path is stored relative to the folder and with "/" on every platform, the separator
        // that hostedPath also splits at.
        files.push_back({walk->path().lexically_relative(folder).generic_string(), content.str()});
    }
    return files;
}

std::optional<std::string> hostedPath(std::string_view relative) {
    std::string path(relative);
    // "docs/" becomes "docs/index.html" and "" becomes "index.html". The added name is checked
    // below like the rest, so "/" gives "/index.html" and fails on its empty first segment.
    if (path.empty() || path.back() == '/') {
        path += "index.html";
    }
    std::size_t start = 0;
    // For "a/b" the segments start at 0 and 2, and the next start, 4, lies past the size of 3 and
    // ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string_view segment = std::string_view(path).substr(start, end - start);
        if (segment.empty() || segment == "." || segment == ".." ||
            segment.find('\\') != std::string_view::npos ||
            segment.find('\0') != std::string_view::npos || segment.front() == '.') {
            return std::nullopt;
        }
        start = end + 1;
    }
    return path;
}

std::optional<std::filesystem::path> legacyFrontendFolder(const std::filesystem::path& dataDir,
                                                          const std::string& folder) {
    // The folder key is ours, but it becomes a path: it must stay inside the data folder.
    const std::filesystem::path relative = std::filesystem::path(folder).lexically_normal();
    // After lexical normalization any ".." that could not be resolved stands at the front, so
    // testing the first element is enough: "a/../../b" becomes "../b" and is refused. "apps/.."
    // becomes ".", which would name the data folder itself; it must be refused because submit
    // removes the folder returned here. The emptiness tests come before begin() is dereferenced.
    if (folder.empty() || relative.is_absolute() || relative.empty() || *relative.begin() == ".." ||
        *relative.begin() == ".") {
        return std::nullopt;
    }
    return dataDir / relative;
}

int importFrontendFolders(DeveloperStore& developers, FrontendFileStore& files,
                          const std::filesystem::path& dataDir) {
    int imported = 0;
    for (const DeveloperApp& app : developers.allApps()) {
        if (!app.frontend) {
            continue;
        }
        const auto folder = legacyFrontendFolder(dataDir, app.frontend->folder);
        std::error_code error;
        // The order matters: `folder` is tested before it is dereferenced. The hasBuild test makes
        // a repeated run skip what was imported earlier.
        if (!folder || !std::filesystem::is_directory(*folder, error) ||
            files.hasBuild(app.id, app.frontend->folder)) {
            continue;
        }
        auto read = readFrontendFolder(*folder);
        // One unreadable or oversized frontend does not stop the import; its reason is logged and
        // the next app follows.
        if (const auto* why = std::get_if<std::string>(&read)) {
            log::error("the frontend of the app " + app.name + " stays on disk: " + *why);
            continue;
        }
        // The files are stored under the folder key the app already has, so the app's row needs no
        // change.
        files.putBuild(app.id, app.frontend->folder, std::get<std::vector<FrontendFile>>(read));
        log::info("moved the frontend of the app " + app.name + " into the database");
        ++imported;
    }
    return imported;
}

std::string contentTypeFor(const std::filesystem::path& file) {
    // Lower case lets "PHOTO.JPG" match ".jpg". Just the last extension counts, so "app.js.map" is
    // looked up as ".map".
    const std::string extension = asciiLower(file.extension().string());
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".txt", "text/plain; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".map", "application/json"},
    };
    for (const auto& [known, type] : types) {
        if (extension == known) {
            return type;
        }
    }
    return "application/octet-stream";
}

std::vector<std::filesystem::path> appFoldersOfAccount(DeveloperStore& store,
                                                       const std::filesystem::path& dataDir,
                                                       const std::string& accountId) {
    std::vector<std::filesystem::path> folders;
    for (const DeveloperApp& app : store.allApps()) {
        // The id is ours, but it becomes a path: one plain segment only.
        const bool plainSegment = !app.id.empty() && app.id != "." && app.id != ".." &&
                                  app.id.find_first_of("/\\") == std::string::npos;
        // accountOf returns an optional, and an empty one is unequal to any account id, so an app
        // whose key has no account is left out.
        if (plainSegment && store.accountOf(app.developerKeyHash) == accountId) {
            // This is the parent of the "apps/<id>/<build>" keys that submit makes, so one folder
            // covers all builds of the app.
            folders.push_back(dataDir / "apps" / app.id);
        }
    }
    return folders;
}

void removeAppFolders(const std::vector<std::filesystem::path>& folders) {
    for (const auto& folder : folders) {
        // A fresh error code for each folder keeps one failure from affecting the next. A folder
        // that does not exist is no error for remove_all, so apps that never had one on disk log
        // nothing.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (error) {
            log::error("the files of a deleted account's app could not be removed: " +
                       error.message());
        }
    }
}

} // namespace zandel::service
