#include "origin.h"

#include <string>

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

bool isAppUri(std::string_view uri, const AppConfig& config) {
    if (isOnOrigin(uri, "http://" + config.appHost))
        return true;
    if (config.devServerUrl.empty())
        return false;
    std::string_view dev = config.devServerUrl;
    if (dev.ends_with('/'))
        dev.remove_suffix(1);
    return isOnOrigin(uri, dev);
}

} // namespace zandel
