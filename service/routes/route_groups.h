#pragma once
// One registration function per route group; each is defined in its own file
// under routes/ and called from registerAllRoutes (routes/all_routes.cpp).
namespace zandel::service {

class Router;

void registerAccountRoutes(Router& router);  // sign-up, login, lookup, Google
void registerProfileRoutes(Router& router);  // user record, picture, changes, deletion
void registerUsageRoutes(Router& router);    // credit usage history
void registerChatThreadRoutes(Router& router); // thread list and start
void registerDocumentRoutes(Router& router); // documents
void registerShareRoutes(Router& router);    // share ids and the public share page

} // namespace zandel::service
