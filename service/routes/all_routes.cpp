/*
 * Hands one router to each route group in turn; a new group joins the service's routes by adding
 * its register call to this list.
 */
#include "http/router.h"
#include "routes/route_groups.h"

namespace zandel::service {

void registerAllRoutes(Router& router) {
    registerAccountRoutes(router);
    registerProfileRoutes(router);
    registerUsageRoutes(router);
    registerChatThreadRoutes(router);
    registerDocumentRoutes(router);
    registerShareRoutes(router);
    registerAiChatRoutes(router);
    registerWritingAiRoutes(router);
    registerHubRoutes(router);
    registerStudyRoutes(router);
    registerDeveloperRoutes(router);
    registerHealthRoutes(router);
}

} // namespace zandel::service
