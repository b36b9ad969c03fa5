/*
 * Builds the service's settings from a lookup function supplied by the caller. A text setting that
 * is absent or empty takes its fallback, and so does a number that cannot be used; neither case is
 * reported. configFromEnvironment reads the port before the public URL, whose fallback contains
 * it. The names in kExtraSettings are not interpreted here but stored as text, to be fetched
 * through extraOr.
 */
#include "core/config.h"

#include <charconv>

namespace zandel::service {

namespace {

// A variable that is set but empty counts as unset, so it cannot be used to blank out a default.
std::string readString(EnvironmentLookup lookup, const char* name, const std::string& fallback) {
    const char* value = lookup(name);
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

template <typename Number>
Number readNumber(EnvironmentLookup lookup, const char* name, Number fallback) {
    const char* value = lookup(name);
    if (value == nullptr || *value == '\0') {
        return fallback;
    }
    Number parsed{};
    std::string_view text(value);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be one positive number that fits the type. "8080x", " 8080", "0" and,
    // for the 16-bit port, "70000" all give the fallback.
    if (error != std::errc() || end != text.data() + text.size() || parsed <= 0) {
        return fallback;
    }
    return parsed;
}

// Settings owned by other parts of the service, kept by name in Config::extra.
constexpr const char* kExtraSettings[] = {
    "ZANDEL_LLM_BASE_URL", "ZANDEL_LLM_MODEL",       "ZANDEL_LLM_API_KEY",
    "ZANDEL_LLM_TIMEOUT",  "ZANDEL_STOCK_QUOTE_URL", "ZANDEL_APP_HOSTING_BASE_URL",
};

// The non-empty, space-trimmed items of a comma list.
std::vector<std::string> readList(EnvironmentLookup lookup, const char* name) {
    const std::string text = readString(lookup, name, "");
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            // The last item has no comma after it and runs to the end; start then moves past the
            // end and the loop stops. "a, b,," gives "a" and "b".
            comma = text.size();
        }
        std::string item = text.substr(start, comma - start);
        // For an item of spaces alone the search finds nothing and the erase clears it all. The
        // next line then gets npos, and npos + 1 wraps to 0, which is harmless on an empty string.
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (!item.empty()) {
            items.push_back(item);
        }
        start = comma + 1;
    }
    return items;
}

} // namespace

// An empty value counts as missing. This matters because configFromEnvironment stores an entry for
// each extra name, even when the variable is not set.
std::string Config::extraOr(const std::string& name, const std::string& fallback) const {
    auto found = extra.find(name);
    return found != extra.end() && !found->second.empty() ? found->second : fallback;
}

std::filesystem::path defaultDataDir(EnvironmentLookup lookup) {
    std::filesystem::path base;
    const char* xdg = lookup("XDG_DATA_HOME");
    // Only an absolute path is accepted; a relative one is ignored and HOME decides.
    if (xdg != nullptr && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = lookup("HOME");
        // Without HOME the base is ".", so the data directory depends on the directory the process
        // was started in.
        base = std::filesystem::path(home != nullptr && *home != '\0' ? home : ".") / ".local" /
               "share";
    }
    return base / "com.velmora.zandel" / "service";
}

Config configFromEnvironment(EnvironmentLookup lookup) {
    Config config;
    config.bindAddress = readString(lookup, "ZANDEL_SERVICE_HOST", config.bindAddress);
    // Must stay ahead of publicBaseUrl below, which uses the port in its fallback.
    config.port = readNumber<std::uint16_t>(lookup, "ZANDEL_SERVICE_PORT", config.port);
    const std::string dataDir = readString(lookup, "ZANDEL_SERVICE_DATA_DIR", "");
    config.dataDir = dataDir.empty() ? defaultDataDir(lookup) : std::filesystem::path(dataDir);
    config.maxConnections =
        readNumber<std::size_t>(lookup, "ZANDEL_SERVICE_MAX_CONNECTIONS", config.maxConnections);
    config.workerThreads =
        readNumber<std::size_t>(lookup, "ZANDEL_SERVICE_WORKERS", config.workerThreads);
    config.smtpUrl = readString(lookup, "ZANDEL_SMTP_URL", "");
    config.mailFrom = readString(lookup, "ZANDEL_MAIL_FROM", config.mailFrom);
    config.googleClientId =
        readString(lookup, "ZANDEL_GOOGLE_CLIENT_ID", "zandel-desktop.apps.googleusercontent.com");
    config.googleClientSecret = readString(lookup, "ZANDEL_GOOGLE_CLIENT_SECRET", "");
    config.googleRedirectUri =
        readString(lookup, "ZANDEL_GOOGLE_REDIRECT_URI", config.googleRedirectUri);
    config.googleTokenUrl = readString(lookup, "ZANDEL_GOOGLE_TOKEN_URL", config.googleTokenUrl);
    // The fallback follows the port just read, so port 9000 gives a URL ending in :9000. It names
    // the loopback address whatever bindAddress holds.
    config.publicBaseUrl =
        readString(lookup, "ZANDEL_SERVICE_PUBLIC_URL",
                   "http://127.0.0.1:" + std::to_string(static_cast<unsigned>(config.port)));
    std::string origins = readString(lookup, "ZANDEL_SERVICE_EXTRA_ORIGINS", "");
    std::size_t start = 0;
    // Splits and trims as readList does, but appends to extraOrigins, whereas the readList results
    // replace what their fields held.
    while (start < origins.size()) {
        std::size_t comma = origins.find(',', start);
        if (comma == std::string::npos) {
            comma = origins.size();
        }
        std::string origin = origins.substr(start, comma - start);
        origin.erase(0, origin.find_first_not_of(' '));
        origin.erase(origin.find_last_not_of(' ') + 1);
        if (!origin.empty()) {
            config.extraOrigins.push_back(origin);
        }
        start = comma + 1;
    }
    config.publicHosts = readList(lookup, "ZANDEL_SERVICE_PUBLIC_HOSTS");
    config.bodyBudget =
        readNumber<std::size_t>(lookup, "ZANDEL_SERVICE_BODY_BUDGET", config.bodyBudget);
    // Exactly "1" turns this on; "true" or "yes" leaves it off.
    config.smtpAllowPlain = readString(lookup, "ZANDEL_SMTP_ALLOW_PLAIN", "") == "1";
    config.trustedProxies = readList(lookup, "ZANDEL_TRUSTED_PROXIES");
    config.hashThreads = readNumber<std::size_t>(lookup, "ZANDEL_HASH_THREADS", config.hashThreads);
    config.hashQueue = readNumber<std::size_t>(lookup, "ZANDEL_HASH_QUEUE", config.hashQueue);
    config.databaseUrl = readString(lookup, "ZANDEL_DATABASE_URL", "");
    config.databasePool =
        readNumber<std::size_t>(lookup, "ZANDEL_DATABASE_POOL", config.databasePool);
    // A grace time of 0 keeps the default, as readNumber takes positive numbers only.
    config.shutdownGraceSeconds =
        readNumber<int>(lookup, "ZANDEL_SHUTDOWN_GRACE_SECONDS", config.shutdownGraceSeconds);
    for (const char* name : kExtraSettings) {
        // Unset names are stored as "", which extraOr answers with its caller's fallback.
        config.extra[name] = readString(lookup, name, "");
    }
    return config;
}

} // namespace zandel::service
