// Page scripts compiled into the program (host_bridge.js, bridge_relay.js,
// link_rule.js; the build turns them into string constants).
#pragma once

#include <string_view>

namespace zandel {

// Defines window.__ZANDEL_HOST__ (invoke, listen, __emit) in the page.
std::string_view hostBridgeScript();
// The isolated-world end of the bridge: a function expression to be called
// with the list of app origins (a JSON array).
std::string_view bridgeRelayScript();
// Sends clicks on target=_blank links with an allowed scheme to the host.
std::string_view linkRuleScript();

} // namespace zandel
