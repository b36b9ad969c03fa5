#include "origin.h"

namespace zandel {

namespace {

// `uri` is `origin` itself or continues with a path, query or fragment.
bool isOnOrigin(std::string_view uri, std::string_view origin) {
    if (!uri.starts_with(origin))
        return false;
    const auto rest = uri.substr(origin.size());
    return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

} // namespace

std::vector<std::string> appOrigins(const AppConfig& config) {
    std::vector<std::string> origins = {"http://" + config.appHost};
    if (!config.devServerUrl.empty()) {
        std::string_view dev = config.devServerUrl;
        if (dev.ends_with('/'))
            dev.remove_suffix(1);
        origins.emplace_back(dev);
    }
    return origins;
}

bool isHostedAppUri(std::string_view uri, const AppConfig& config) {
    std::string_view base = config.appHostingBaseUrl;
    if (base.empty())
        return false;
    if (base.ends_with('/'))
        base.remove_suffix(1);
    if (!uri.starts_with(base))
        return false;
    // The base must end at a segment boundary: "…/apps" is not "…/appsx".
    const auto rest = uri.substr(base.size());
    if (!rest.empty() && rest[0] != '/' && rest[0] != '?' && rest[0] != '#')
        return false;
    // The app's own pages are never hosted pages, whatever the setting says.
    return !isAppUri(uri, config);
}

bool isAppUri(std::string_view uri, const AppConfig& config) {
    for (const auto& origin : appOrigins(config)) {
        if (isOnOrigin(uri, origin))
            return true;
    }
    return false;
}

} // namespace zandel
