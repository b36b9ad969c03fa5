/*
 * Serves the page command that opens an address: open passes the decoded string through
 * openableUrl, and only the normalized result reaches the launcher.
 */
#include "shell_service.h"

#include "args.h"
#include "url_rule.h"

namespace zandel {

namespace {

// Checks the type only, so an empty string passes; the URL rule is applied in open, which also
// covers direct callers.
Result<std::string> decodeOpen(const Json& args) {
    const std::string* path = stringMember(args, "path");
    if (!path)
        return fail("invalid args for shell open: `path` must be a string");
    return *path;
}

} // namespace

void ShellService::registerCommands(CommandRegistry& registry) {
    registry.add<std::string>("plugin:shell|open", decodeOpen,
                              [this](const std::string& path) { return open(path); });
}

CommandResult ShellService::open(const std::string& url) {
    const auto address = openableUrl(url);
    if (!address)
        return fail("refused to open URL: not a web, mail or phone address, or not a valid URL");
    if (const Status launched = launcher_(*address); !launched)
        return fail("failed to open URL: " + launched.error());
    return Json();
}

} // namespace zandel
