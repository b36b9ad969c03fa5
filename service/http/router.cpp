/*
 * Stores handlers by method and path and runs the one that fits a request. dispatch asks find for
 * the handler and turns a miss or an exception into a refusal. Routes must be registered before
 * requests are dispatched, since the lookups take no lock and find returns a pointer into the
 * containers.
 */
#include "http/router.h"

#include "core/log.h"

#include <exception>

namespace zandel::service {

// Adding the same method and path again replaces the earlier handler.
void Router::add(const std::string& method, const std::string& path, Handler handler) {
    exact_[{method, path}] = std::move(handler);
}

void Router::addPrefix(const std::string& method, const std::string& prefix, Handler handler) {
    prefixes_.push_back({{method, prefix}, std::move(handler)});
}

const Handler* Router::find(Request& request, bool& pathKnown) const {
    pathKnown = false;
    auto found = exact_.find({request.method, request.path});
    if (found != exact_.end()) {
        // `pathKnown` stays false here; dispatch reads it only when no handler is found.
        return &found->second;
    }
    const Handler* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& [key, handler] : prefixes_) {
        const auto& [method, prefix] = key;
        // The path must be longer than the prefix, so "/a/" alone does not match prefix "/a/".
        // With "/a/" and "/a/b/" both registered for the method, "/a/b/7" picks the second and
        // leaves "7" in pathRest.
        if (request.path.size() > prefix.size() && request.path.rfind(prefix, 0) == 0) {
            pathKnown = true;
            if (method == request.method && prefix.size() > bestLength) {
                best = &handler;
                bestLength = prefix.size();
            }
        }
    }
    if (best != nullptr) {
        request.pathRest = request.path.substr(bestLength);
        return best;
    }
    // Only reached without a match: an exact path registered for another method turns the 404 into
    // a 405.
    for (const auto& [key, handler] : exact_) {
        if (key.second == request.path) {
            pathKnown = true;
        }
    }
    return nullptr;
}

Response Router::dispatch(Request& request, Services& services) const {
    bool pathKnown = false;
    const Handler* handler = find(request, pathKnown);
    if (handler == nullptr) {
        return pathKnown ? refusal(405, "Method not allowed") : refusal(404, "Not found");
    }
    try {
        return (*handler)(request, services);
    } catch (const std::exception& error) {
        // Exception texts come from our own code and SQLite, never from bound values.
        log::error(request.method + " " + request.path + " failed: " + error.what());
    } catch (...) {
        log::error(request.method + " " + request.path + " failed");
    }
    // Both catch blocks end here, so the client gets a fixed text and the details stay in the log.
    return refusal(500, "Something went wrong on the service.");
}

// A method can appear twice when several routes cover the path.
std::vector<std::string> Router::methodsFor(const std::string& path) const {
    std::vector<std::string> methods;
    for (const auto& [key, handler] : exact_) {
        if (key.second == path) {
            methods.push_back(key.first);
        }
    }
    for (const auto& [key, handler] : prefixes_) {
        if (path.size() > key.second.size() && path.rfind(key.second, 0) == 0) {
            methods.push_back(key.first);
        }
    }
    return methods;
}

} // namespace zandel::service
