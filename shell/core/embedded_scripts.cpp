#include "embedded_scripts.h"

// Defined by the generated embedded_scripts.S (.incbin of the .js files).
extern "C" const char zandel_host_bridge_js[];
extern "C" const char zandel_host_bridge_js_end[];
extern "C" const char zandel_link_rule_js[];
extern "C" const char zandel_link_rule_js_end[];

namespace zandel {

std::string_view hostBridgeScript() {
    return {zandel_host_bridge_js,
            static_cast<std::size_t>(zandel_host_bridge_js_end - zandel_host_bridge_js)};
}

std::string_view linkRuleScript() {
    return {zandel_link_rule_js,
            static_cast<std::size_t>(zandel_link_rule_js_end - zandel_link_rule_js)};
}

} // namespace zandel
