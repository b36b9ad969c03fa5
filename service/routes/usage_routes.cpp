// The week's credit usage for the home view's chart.
#include "http/router.h"
#include "routes/handler_support.h"
#include "routes/route_groups.h"

namespace zandel::service {

namespace {

Response getCreditUsageHistory(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    return jsonResponse(services.credits->weekHistory(std::get<Account>(account).id));
}

} // namespace

void registerUsageRoutes(Router& router) {
    router.add("GET", "/api/get_credit_usage_history", getCreditUsageHistory);
}

} // namespace zandel::service
