#pragma once
// Maps (method, path) to a handler. Exact paths first, then the longest
// matching prefix route ("/zandel/share_doc/" + id).
#include "http/request.h"
#include "http/response.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zandel::service {

struct Services;

// A handler runs on a worker thread and may block (database, outgoing HTTP).
using Handler = std::function<Response(const Request&, Services&)>;

class Router {
public:
    void add(const std::string& method, const std::string& path, Handler handler);
    // Matches every path that starts with `prefix`; the rest is in Request::pathRest.
    void addPrefix(const std::string& method, const std::string& prefix, Handler handler);

    // The handler's answer; 404 for an unknown path, 405 for a known path with another
    // method, 500 (logged) when the handler throws.
    Response dispatch(Request& request, Services& services) const;

    // The methods any route accepts for this path (for preflights); empty when unknown.
    std::vector<std::string> methodsFor(const std::string& path) const;

private:
    const Handler* find(Request& request, bool& pathKnown) const;

    std::map<std::pair<std::string, std::string>, Handler> exact_;
    std::vector<std::pair<std::pair<std::string, std::string>, Handler>> prefixes_;
};

// Registers every route group of the service. Each group lives in its own file
// under routes/ and is listed in routes/all_routes.cpp.
void registerAllRoutes(Router& router);

} // namespace zandel::service
