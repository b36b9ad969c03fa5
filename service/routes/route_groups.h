#pragma once
// One registration function per route group; each is defined in its own file
// under routes/ and called from registerAllRoutes (routes/all_routes.cpp).
namespace zandel::service {

class Router;

void registerAccountRoutes(Router& router);    // sign-up, login, lookup, Google
void registerProfileRoutes(Router& router);    // user record, picture, changes, deletion
void registerUsageRoutes(Router& router);      // credit usage history
void registerChatThreadRoutes(Router& router); // thread list and start
void registerDocumentRoutes(Router& router);   // documents
void registerShareRoutes(Router& router);      // share ids and the public share page
void registerAiChatRoutes(Router& router);     // the streamed assistant answer
void registerWritingAiRoutes(Router& router);  // suggestions, photo import, rewrite, proofread
void registerHubRoutes(Router& router);        // stock quotes, snapshot analysis, comparisons
void registerStudyRoutes(Router& router);      // quizzes and flashcards
void registerDeveloperRoutes(Router& router);  // developer platform and hosted frontends
void registerHealthRoutes(Router& router);     // GET /healthz for a load balancer

} // namespace zandel::service
