#include "shell_service.h"

#include "args.h"
#include "url_rule.h"

namespace zandel {

CommandResult ShellService::handle(std::string_view command, const Json& args) {
    if (command != "open")
        return CommandResult::failure("not implemented");
    const std::string* path = stringMember(args, "path");
    if (!path)
        return CommandResult::failure("invalid args for shell open: `path` must be a string");
    return open(*path);
}

CommandResult ShellService::open(const std::string& url) {
    const auto address = openableUrl(url);
    if (!address)
        return CommandResult::failure(
            "refused to open URL: not a web, mail or phone address, or not a valid URL");
    if (auto error = launcher_(*address))
        return CommandResult::failure("failed to open URL: " + *error);
    return CommandResult::success();
}

} // namespace zandel
