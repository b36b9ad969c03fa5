// GET /healthz: whether this instance should get requests, for a load balancer's
// check. Ready only while the database answers and the instance is not draining.
#include "http/router.h"
#include "routes/route_groups.h"
#include "services.h"

namespace zandel::service {

namespace {

bool databaseAnswers(Services& services) {
    try {
        if (services.pgDatabase) {
            return services.pgDatabase->read(
                [](PgConnection& connection) { return connection.prepare("SELECT 1").step(); });
        }
        return services.database->read(
            [](Connection& connection) { return connection.prepare("SELECT 1").step(); });
    } catch (const std::exception&) {
        return false;
    }
}

Response getHealth(const Request&, Services& services) {
    if (services.draining) {
        return jsonResponse(nlohmann::json{{"status", "draining"}}, 503);
    }
    if (!databaseAnswers(services)) {
        return jsonResponse(nlohmann::json{{"status", "database unavailable"}}, 503);
    }
    return jsonResponse(nlohmann::json{{"status", "ok"}});
}

} // namespace

void registerHealthRoutes(Router& router) {
    router.add("GET", "/healthz", getHealth);
}

} // namespace zandel::service
