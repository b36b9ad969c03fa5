#pragma once
// The reviewer's side of the developer platform, run as
//   zandel-service apps submit|review|message|list …
// against the same database the service uses.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace zandel::service {

struct Config;
struct Services;

// Runs one apps command (`args` start after "apps"). The developer key of `submit`
// comes from `developerKey` (the ZANDEL_DEVELOPER_KEY environment setting), never
// from the command line, where other users could read it. Returns the exit status.
int runAppsCommand(const std::vector<std::string>& args, Services& services,
                   const std::optional<std::string>& developerKey, std::ostream& out,
                   std::ostream& err);

// The whole "apps" command line: takes out "--data-dir DIR", opens the database of
// `config` and runs the command.
int appsMain(std::vector<std::string> args, Config config,
             const std::optional<std::string>& developerKey);

// The usage text of the apps commands.
extern const char* const kAppsUsage;

} // namespace zandel::service
