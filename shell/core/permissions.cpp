/*
 * Decides which commands a window may call by expanding its granted names into one set of full
 * command strings. A grant is either the name of a default set, which brings in its whole table,
 * or a permission that permissionFor derives from a registered command. The expansion happens
 * once, in the constructor, against the registry as it stands then, so commands must be registered
 * before a window's permissions are built. After that, allows is a plain lookup.
 */
#include "permissions.h"

#include <array>

namespace zandel {

namespace {

// The count in each array type must match its list. With a count too high the tail is filled with
// empty names, which isKnownCommand and the grants would then take for commands; with one too low
// the code does not compile.
constexpr std::array<std::string_view, 7> kApp = {
    "plugin:app|version",
    "plugin:app|name",
    "plugin:app|identifier",
    "plugin:app|framework_version",
    "plugin:app|app_show",
    "plugin:app|app_hide",
    "plugin:app|default_window_icon",
};

constexpr std::array<std::string_view, 4> kEvent = {
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:event|emit",
    "plugin:event|emit_to",
};

constexpr std::array<std::string_view, 5> kImage = {
    "plugin:image|new",  "plugin:image|from_bytes", "plugin:image|from_path",
    "plugin:image|rgba", "plugin:image|size",
};

constexpr std::array<std::string_view, 22> kMenu = {
    "plugin:menu|new",
    "plugin:menu|append",
    "plugin:menu|prepend",
    "plugin:menu|insert",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|items",
    "plugin:menu|get",
    "plugin:menu|popup",
    "plugin:menu|create_default",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|text",
    "plugin:menu|set_text",
    "plugin:menu|is_enabled",
    "plugin:menu|set_enabled",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_windows_menu",
    "plugin:menu|set_as_help_menu",
    "plugin:menu|is_checked",
    "plugin:menu|set_checked",
    "plugin:menu|set_icon",
};

constexpr std::array<std::string_view, 8> kPath = {
    "plugin:path|resolve_directory", "plugin:path|resolve",
    "plugin:path|normalize",         "plugin:path|join",
    "plugin:path|dirname",           "plugin:path|extname",
    "plugin:path|basename",          "plugin:path|is_absolute",
};

constexpr std::array<std::string_view, 1> kResources = {"plugin:resources|close"};

constexpr std::array<std::string_view, 11> kTray = {
    "plugin:tray|new",
    "plugin:tray|get_by_id",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_menu",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_title",
    "plugin:tray|set_visible",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_show_menu_on_left_click",
};

constexpr std::array<std::string_view, 4> kWebview = {
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
};

constexpr std::array<std::string_view, 26> kWindow = {
    "plugin:window|get_all_windows",    "plugin:window|scale_factor",
    "plugin:window|inner_position",     "plugin:window|outer_position",
    "plugin:window|inner_size",         "plugin:window|outer_size",
    "plugin:window|is_fullscreen",      "plugin:window|is_minimized",
    "plugin:window|is_maximized",       "plugin:window|is_focused",
    "plugin:window|is_decorated",       "plugin:window|is_resizable",
    "plugin:window|is_maximizable",     "plugin:window|is_minimizable",
    "plugin:window|is_closable",        "plugin:window|is_visible",
    "plugin:window|is_enabled",         "plugin:window|title",
    "plugin:window|current_monitor",    "plugin:window|primary_monitor",
    "plugin:window|monitor_from_point", "plugin:window|available_monitors",
    "plugin:window|cursor_position",    "plugin:window|theme",
    "plugin:window|is_always_on_top",   "plugin:window|internal_toggle_maximize",
};

// The spans point into the tables above, which live as long as the program, so handing out a set
// or a pointer to one copies no names.
const std::array<PermissionSetDef, 9> kDefaults = {{
    {"core:app:default", kApp},
    {"core:event:default", kEvent},
    {"core:image:default", kImage},
    {"core:menu:default", kMenu},
    {"core:path:default", kPath},
    {"core:resources:default", kResources},
    {"core:tray:default", kTray},
    {"core:webview:default", kWebview},
    {"core:window:default", kWindow},
}};

const PermissionSetDef* findDefaultSet(std::string_view name) {
    for (const auto& set : kDefaults) {
        if (set.name == name)
            return &set;
    }
    return nullptr;
}

} // namespace

std::span<const PermissionSetDef> coreDefaultSets() {
    return kDefaults;
}

std::string permissionFor(std::string_view command) {
    constexpr std::string_view prefix = "plugin:";
    const auto bar = command.find('|');
    // "plugin:shell|open" has its bar at 12 and the prefix is 7 long, so the plugin name is the 5
    // characters between. A bar at 7 means an empty plugin name, and a bar in last place an empty
    // command.
    if (!command.starts_with(prefix) || bar == std::string_view::npos || bar == prefix.size() ||
        bar + 1 == command.size())
        return "";
    // Only the command part is rewritten: "plugin:event|emit_to" becomes "event:allow-emit-to",
    // while an underscore in the plugin name stays.
    std::string name(command.substr(bar + 1));
    for (char& c : name) {
        if (c == '_')
            c = '-';
    }
    return std::string(command.substr(prefix.size(), bar - prefix.size())) + ":allow-" + name;
}

// Says nothing about grants: a command can be known here and still be refused by a window's
// allows.
bool isKnownCommand(std::string_view command, const CommandRegistry& registered) {
    if (registered.contains(command))
        return true;
    for (const auto& set : kDefaults) {
        for (const auto known : set.commands) {
            if (known == command)
                return true;
        }
    }
    return false;
}

WindowPermissions::WindowPermissions(std::string windowLabel, std::span<const std::string> grants,
                                     const CommandRegistry& registered)
    : label_(std::move(windowLabel)) {
    for (const auto& grant : grants) {
        // A default set is granted whole, whether or not its commands are registered, and leaves
        // valid_ untouched.
        if (const auto* set = findDefaultSet(grant)) {
            for (const auto command : set->commands)
                commands_.emplace(command);
            continue;
        }
        bool found = false;
        // The loop goes on after a match because names differing only in "_" and "-" share one
        // permission, and the grant covers them all.
        for (const auto& command : registered.names()) {
            if (permissionFor(command) == grant) {
                commands_.insert(command);
                found = true;
            }
        }
        // One unmatched name makes this false for good; later matches do not restore it, and the
        // commands already collected remain granted.
        valid_ = valid_ && found;
    }
}

bool WindowPermissions::allows(std::string_view command) const {
    // The match is exact and case-sensitive. The set's transparent comparison lets it search by
    // string_view without building a string.
    return commands_.find(command) != commands_.end();
}

} // namespace zandel
