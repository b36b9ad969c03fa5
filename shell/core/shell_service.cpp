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
    if (!isOpenableUrl(url))
        return CommandResult::failure("refused to open URL: scheme not allowed");
    if (auto error = launcher_(url))
        return CommandResult::failure("failed to open URL: " + *error);
    return CommandResult::success();
}

} // namespace zandel
