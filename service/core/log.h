#pragma once
// One log line per event on standard error. Never pass a secret (password, code,
// key, token) to these functions: the log is plain text that users share.
#include <string_view>

namespace zandel::service::log {

void info(std::string_view line);
void warn(std::string_view line);
void error(std::string_view line);

// Tests silence the log; the service leaves it on.
void setQuiet(bool quiet);

} // namespace zandel::service::log
