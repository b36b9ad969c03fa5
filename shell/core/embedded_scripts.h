// Page scripts compiled into the program (see host_bridge.js, link_rule.js).
#pragma once

#include <string_view>

namespace zandel {

// Defines window.__ZANDEL_HOST__ (invoke, listen, __emit).
std::string_view hostBridgeScript();
// Sends clicks on target=_blank links with an allowed scheme to the host.
std::string_view linkRuleScript();

} // namespace zandel
