// The developer platform: registration and key check, the developer's apps and
// frontends with their review states, taking a frontend on or off line, denial
// reasons, messages with the reviewers, the live apps catalogue, and the public
// pages of live frontends under /apps/<name>/current/.
#include "core/log.h"
#include "core/secrets.h"
#include "core/text.h"
#include "developer/app_files.h"
#include "developer/developer_store.h"
#include "http/router.h"
#include "routes/ai_support.h"
#include "routes/handler_support.h"
#include "routes/route_groups.h"

namespace zandel::service {

namespace {

// That is 20,480 bytes of decoded UTF-8 text, not characters: "é" counts as two. A message of
// exactly this size still passes.
constexpr std::size_t kMessageByteLimit = 20 * 1024;

// A key as the console creates it: a UUID in its usual 8-4-4-4-12 hex form.
bool looksLikeUuid(const std::string& key) {
    if (key.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        // The positions follow from the group lengths: 8, then 8+1+4 = 13, 13+1+4 = 18 and 18+1+4
        // = 23, which leaves indexes 24 to 35 for the last 12 digits.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = key[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        // A hyphen position takes only '-', and the others only a hex digit. The version and
        // variant digits are not examined.
        if (hyphen ? c != '-' : !hex) {
            return false;
        }
    }
    return true;
}

// The hash a key is stored under (the key is never kept).
std::string keyHashOf(const std::string& key) {
    // Hashes the text exactly as sent, so one UUID in upper and in lower case gives two different
    // developers. Any change here would stop registered keys from matching their stored hashes.
    return sha256Hex(key);
}

// The developer named by the `developer-api` header (its key hash), or the refusal.
std::variant<std::string, Response> requireDeveloper(const Request& request,
                                                     DeveloperStore& store) {
    const auto raw = request.header("developer-api");
    // An empty header counts as missing and gets 401; the 403 below is for a key that was given
    // but is not registered.
    if (!raw || raw->empty()) {
        return refusal(401, "The developer-api header is missing.");
    }
    std::string keyHash = keyHashOf(std::string(*raw));
    if (!store.developerExists(keyHash)) {
        return refusal(403, "Developer API not recognized.");
    }
    return keyHash;
}

// The developer's app named in the body by `app_id` (and `app_name` when given).
std::variant<DeveloperApp, Response> ownedApp(const nlohmann::json& body, DeveloperStore& store,
                                              const std::string& keyHash) {
    const auto appId = textMember(body, "app_id");
    if (!appId) {
        return refusal(400, "The body needs app_id.");
    }
    auto app = store.findById(*appId);
    // An unknown app and another developer's app get the same 404, so the reply does not reveal
    // that a foreign app_id exists.
    if (!app || app->developerKeyHash != keyHash) {
        return refusal(404, "No app of this developer has this app_id.");
    }
    // The name is a cross-check, not a look-up: when it is absent or not a text the check is
    // skipped, and otherwise it must match exactly, including case.
    if (const auto name = textMember(body, "app_name"); name && *name != app->name) {
        return refusal(404, "The app_name does not belong to this app_id.");
    }
    return std::move(*app);
}

// What a developer route works with once the `developer-api` key is checked.
struct DeveloperCall {
    const Request& request;
    Services& services;
    DeveloperStore& store;
    // Refers to a local variable of developerRoute's handler, so work that runs after the handler
    // has returned must use a copy.
    const std::string& keyHash; // the developer's key hash
};

// A handler that first checks the developer's key (401 missing, 403 unknown).
Handler developerRoute(std::function<Response(const DeveloperCall&)> handle) {
    return [handle = std::move(handle)](const Request& request, Services& services) {
        DeveloperStore& store = *services.developers;
        auto developer = requireDeveloper(request, store);
        if (auto* refused = std::get_if<Response>(&developer)) {
            return *refused;
        }
        return handle({request, services, store, std::get<std::string>(developer)});
    };
}

// A developer route about one of the developer's apps, named in the body by app_id
// (and app_name when given); `bodyNeeds` is the refusal for a body that is no object.
Handler ownedAppRoute(const char* bodyNeeds,
                      std::function<Response(const DeveloperCall&, DeveloperApp&)> handle) {
    // Only the pointer is captured, so `bodyNeeds` must live as long as the route; the string
    // literals passed below do.
    return developerRoute([bodyNeeds, handle = std::move(handle)](const DeveloperCall& call) {
        const auto body = jsonObjectBody(call.request);
        if (!body) {
            return refusal(400, bodyNeeds);
        }
        auto app = ownedApp(*body, call.store, call.keyHash);
        if (auto* refused = std::get_if<Response>(&app)) {
            return *refused;
        }
        // The handler works on this request's own copy of the app. A change to it lasts only when
        // the handler calls saveApp, as setFrontendStatus does.
        return handle(call, std::get<DeveloperApp>(app));
    });
}

// Includes the source code and the review state, so it belongs in replies to the owner:
// developersBackends passes it only apps of the calling key. The public catalogue in liveApps
// picks its own, shorter set of fields.
nlohmann::json backendJson(const DeveloperApp& app) {
    nlohmann::json actions = nlohmann::json::array();
    for (const AppAction& action : app.actions) {
        nlohmann::json payload = nlohmann::json::array();
        // Each name and type pair becomes an object in a list, which keeps the stored order of the
        // parameters.
        for (const auto& [name, type] : action.payload) {
            payload.push_back({{"name", name}, {"type", type}});
        }
        actions.push_back({{"actionId", action.actionId},
                           {"entrypoint", action.entrypoint},
                           {"createdAt", isoTimeFromMillis(action.createdAt)},
                           {"required_payload", std::move(payload)}});
    }
    return {{"app_id", app.id},
            {"app_name", app.name},
            {"author", app.author},
            {"desc", app.description},
            {"authorized", app.authorized},
            {"app_status", app.appStatus},
            {"actions", std::move(actions)},
            {"source_code", app.sourceCode}};
}

Response registerDeveloper(const Request& request, Services& services) {
    const auto body = jsonObjectBody(request);
    // A body that is no object is treated like one without the members, so a single 400 covers
    // both.
    const auto key = body ? textMember(*body, "developer_api_key") : std::nullopt;
    const auto accountId = body ? textMember(*body, "developer_account_id") : std::nullopt;
    if (!key || !accountId || !looksLikeUuid(*key)) {
        return refusal(400, "The body needs developer_api_key (a UUID) and developer_account_id.");
    }
    const auto account = services.accounts->findById(*accountId);
    // An unverified account is answered exactly like an unknown one.
    if (!account || !account->verified) {
        return refusal(404, "No account found with this Account ID.");
    }
    // The store's result is the duplicate check; there is no separate look-up beforehand that a
    // second request could slip past.
    if (!services.developers->registerDeveloper(keyHashOf(*key), account->id,
                                                services.clock->nowMillis())) {
        return refusal(409, "This developer key is already registered.");
    }
    log::info("developer registered for an account");
    return jsonResponse(nlohmann::json::object());
}

// The key to test comes in the body, not in the developer-api header, so this route is registered
// without developerRoute.
Response developerApiExists(const Request& request, Services& services) {
    const auto body = jsonObjectBody(request);
    const auto key = body ? textMember(*body, "developer_api_key") : std::nullopt;
    if (!key) {
        return refusal(400, "The body needs developer_api_key.");
    }
    // The UUID form is not checked here: a malformed key is just looked up and not found. An empty
    // one gets the same 404 without asking the store.
    if (key->empty() || !services.developers->developerExists(keyHashOf(*key))) {
        return refusal(404, "Developer API not recognized.");
    }
    return jsonResponse({{"Exists", true}});
}

Response developersBackends(const DeveloperCall& call) {
    // Starts as an array so that a developer without apps gets [] and not null.
    nlohmann::json backends = nlohmann::json::array();
    for (const DeveloperApp& app : call.store.appsOf(call.keyHash)) {
        backends.push_back(backendJson(app));
    }
    return jsonResponse({{"Backends", std::move(backends)}});
}

Response developersFrontends(const DeveloperCall& call) {
    nlohmann::json frontends = nlohmann::json::array();
    for (const DeveloperApp& app : call.store.appsOf(call.keyHash)) {
        // Only apps that have no frontend record are skipped; a frontend with status DELETED is
        // still listed.
        if (!app.frontend) {
            continue;
        }
        // The path matches what hostedApp serves, without the leading /apps/: an app named "notes"
        // gives "notes/current".
        frontends.push_back({{"app_name", app.name},
                             {"authorized", app.frontend->authorized},
                             {"frontend_status", app.frontend->status},
                             {"build_id", app.frontend->buildId},
                             {"frontend_path", app.name + "/current"}});
    }
    return jsonResponse({{"Frontends", std::move(frontends)}});
}

// Takes the developer's frontend on line (`status` LIVE) or off line (NOT_LIVE).
Response setFrontendStatus(const DeveloperCall& call, DeveloperApp& owned, const char* status) {
    // A deleted frontend keeps its record, so it must be refused here; otherwise the assignment
    // below would overwrite DELETED and bring it back.
    if (!owned.frontend || owned.frontend->status == "DELETED") {
        return refusal(404, "This app has no frontend.");
    }
    // The std::string makes this compare text, not pointers. Only going live needs the
    // authorization; going off line is allowed in any review state. The app's own state is not
    // looked at here, but isLive tests it before anything is served.
    if (std::string(status) == "LIVE" && owned.frontend->authorized != "AUTHORIZED") {
        return refusal(409, "Only an authorized frontend can go live.");
    }
    // Setting the status it already has is no error; the app is saved again and the answer is the
    // same.
    owned.frontend->status = status;
    call.store.saveApp(owned);
    return jsonResponse(nlohmann::json::object());
}

Handler frontendStatusRoute(const char* status) {
    // `status` is kept as a bare pointer too, so pass a string literal.
    return ownedAppRoute("The body needs app_id and app_name.",
                         [status](const DeveloperCall& call, DeveloperApp& owned) {
                             return setFrontendStatus(call, owned, status);
                         });
}

// Gives the stored text whatever the review state is, so a client should not take a reply as proof
// of a denial.
Response backendDenialReason(const DeveloperCall&, const DeveloperApp& app) {
    return jsonResponse({{"Reason", app.denialReason}});
}

Response frontendDenialReason(const DeveloperCall& call) {
    const auto body = jsonObjectBody(call.request);
    const auto name = body ? textMember(*body, "app_name") : std::nullopt;
    const auto buildId = body ? textMember(*body, "build_id") : std::nullopt;
    if (!name || !buildId) {
        return refusal(400, "The body needs build_id and app_name.");
    }
    const auto app = call.store.findByName(*name);
    // The order matters: the app must exist before its owner is read, and the frontend before its
    // build id. Only the build now on record matches, so asking with another build id gives 404
    // and not the reason for a different build.
    if (!app || app->developerKeyHash != call.keyHash || !app->frontend ||
        app->frontend->buildId != *buildId) {
        return refusal(404, "No frontend of this developer has this build_id.");
    }
    return jsonResponse({{"Reason", app->frontend->denialReason}});
}

Response getCommunications(const DeveloperCall& call, const DeveloperApp& app) {
    nlohmann::json list = nlohmann::json::array();
    for (const AppMessage& message : call.store.messages(app.id)) {
        // `timestamp` is the text the message was stored with; the service's own createdAt is not
        // sent.
        list.push_back({{"from", message.from},
                        {"message", message.message},
                        {"timestamp", message.timestamp}});
    }
    return jsonResponse({{"Communications", std::move(list)}});
}

Response sendReviewerMessage(const DeveloperCall& call) {
    const auto body = jsonObjectBody(call.request);
    const auto message = body ? textMember(*body, "message") : std::nullopt;
    // `message` can hold a value only if `body` does, so after this check *body may be used.
    // Testing the message first also spares the app look-up for a request that would be refused
    // anyway.
    if (!message || isBlank(*message)) {
        return refusal(400, "The body needs app_id, app_name and a non-empty message.");
    }
    if (message->size() > kMessageByteLimit) {
        return refusal(413, "The message is too long.");
    }
    // Called directly, since this route uses developerRoute and not ownedAppRoute: it needs the
    // body itself for the message.
    auto app = ownedApp(*body, call.store, call.keyHash);
    if (auto* refused = std::get_if<Response>(&app)) {
        return *refused;
    }
    // Whatever the `from` header says, a message sent with a developer key is the developer's.
    AppMessage stored;
    stored.from = "dev";
    stored.message = *message;
    // The client's own text, stored unparsed and cut to at most 64 bytes; when missing it becomes
    // empty. createdAt below comes from the service's clock and does not depend on it.
    stored.timestamp = clipUtf8(textMember(*body, "timestamp").value_or(""), 64);
    stored.createdAt = call.services.clock->nowMillis();
    call.store.addMessage(std::get<DeveloperApp>(app).id, stored);
    return jsonResponse(nlohmann::json::object());
}

// Both the app and its frontend must be authorized and LIVE. set_frontend_to_live changes only the
// frontend's status, so a LIVE frontend stays hidden while its app is not LIVE. The catalogue and
// the hosted pages both ask here, which keeps them in agreement.
bool isLive(const DeveloperApp& app) {
    return app.authorized == "AUTHORIZED" && app.appStatus == "LIVE" && app.frontend &&
           app.frontend->authorized == "AUTHORIZED" && app.frontend->status == "LIVE";
}

Response liveApps(const Request&, Services& services) {
    nlohmann::json apps = nlohmann::json::array();
    for (const DeveloperApp& app : services.developers->allApps()) {
        if (isLive(app)) {
            // This route asks for no key, so only descriptive fields are copied; source code, key
            // hash and review states stay out.
            apps.push_back({{"id", app.id},
                            {"name", app.name},
                            {"category", app.category},
                            {"author", app.author},
                            {"description", app.description}});
        }
    }
    return jsonResponse({{"Apps", std::move(apps)}});
}

// allow-same-origin is left out on purpose of the sandbox: with it, hosted scripts would run in
// the service's own origin.
constexpr const char* kHostedPagePolicy = "sandbox allow-scripts allow-forms allow-popups";

// hostedApp uses this one answer for a bad name, an app that is not live and a missing file, so a
// visitor cannot tell them apart.
Response notFound() {
    Response response = refusal(404, "Not found.");
    return response;
}

// GET /apps/<name>/current/<file>: a file of a live frontend.
Response hostedApp(const Request& request, Services& services) {
    // For /apps/notes/current/js/app.js this is "notes/current/js/app.js", which splits into the
    // name "notes", the fixed part "current" and the file path "js/app.js".
    const std::string_view rest = request.pathRest;
    const std::size_t slash = rest.find('/');
    const std::string name(rest.substr(0, slash));
    // Without a slash, `name` is the whole rest and `slash` is npos. It must be refused here,
    // because slash + 1 below would wrap round to 0.
    if (!isValidAppName(name) || slash == std::string_view::npos) {
        return notFound();
    }
    const std::string_view afterName = rest.substr(slash + 1);
    constexpr std::string_view current = "current";
    // "current" must be a whole path segment: "currently/a.js" has 'y' where the '/' should be and
    // is refused, while "current" alone goes on to the redirect.
    if (afterName.substr(0, current.size()) != current ||
        (afterName.size() > current.size() && afterName[current.size()] != '/')) {
        return notFound();
    }
    if (afterName.size() == current.size()) {
        // Relative links of the page resolve against the folder, so it ends with "/".
        Response redirect;
        redirect.status = 308;
        redirect.contentType = "text/plain; charset=utf-8";
        // Sent for any valid name, live or not; whether the app is live is tested when the client
        // follows the redirect.
        redirect.headers.emplace_back("Location", "/apps/" + name + "/current/");
        return redirect;
    }
    const auto app = services.developers->findByName(name);
    // Tested for each file, so a frontend taken off line stops being served with the next request.
    // isLive also makes sure that app->frontend is set, which readFile's arguments below rely on.
    if (!app || !isLive(*app)) {
        return notFound();
    }
    // The + 1 skips the slash after "current". For the folder itself hostedPath is given an empty
    // text; no result from it means 404.
    const auto path = hostedPath(afterName.substr(current.size() + 1));
    if (!path) {
        return notFound();
    }
    // The app id and the folder come from the stored record; only the path, after hostedPath,
    // comes from the request.
    auto bytes = services.frontendFiles->readFile(app->id, app->frontend->folder, *path);
    if (!bytes) {
        return notFound();
    }
    Response response;
    response.contentType = contentTypeFor(*path);
    response.body = std::move(*bytes);
    // The content type is derived from the path, and nosniff makes the browser keep to it instead
    // of guessing from the bytes.
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // A hosted page runs in a sandbox: an opaque origin of its own, so its scripts
    // cannot read the service's answers or act as the service's pages.
    response.headers.emplace_back("Content-Security-Policy", kHostedPagePolicy);
    // The sandboxed page fetches its module scripts and files from an opaque origin,
    // so they must be readable cross-origin; they are public files of a live app.
    response.headers.emplace_back("Access-Control-Allow-Origin", "*");
    return response;
}

} // namespace

// Handlers wrapped in developerRoute or ownedAppRoute run only after the key check; those passed
// bare run without the developer-api header. A new route for a developer's own data needs one of
// the wrappers.
void registerDeveloperRoutes(Router& router) {
    router.add("POST", "/api/zandel_apps/register_developer", registerDeveloper);
    router.add("POST", "/api/zandel_apps/developer_api_exists", developerApiExists);
    router.add("GET", "/api/zandel_apps/get_developers_backends",
               developerRoute(developersBackends));
    router.add("GET", "/api/zandel_apps/get_developers_frontends",
               developerRoute(developersFrontends));
    router.add("POST", "/api/zandel_apps/set_frontend_to_live", frontendStatusRoute("LIVE"));
    router.add("POST", "/api/zandel_apps/set_frontend_to_not_live",
               frontendStatusRoute("NOT_LIVE"));
    router.add("POST", "/api/zandel_apps/reason_for_backend_denial",
               ownedAppRoute("The body needs app_id and app_name.", backendDenialReason));
    router.add("POST", "/api/zandel_apps/reason_for_frontend_denial",
               developerRoute(frontendDenialReason));
    router.add("POST", "/api/zandel_apps/get_communications",
               ownedAppRoute("The body needs app_id.", getCommunications));
    router.add("POST", "/api/zandel_apps/send_reviewer_message",
               developerRoute(sendReviewerMessage));
    router.add("GET", "/api/zandel_apps/live_apps", liveApps);
    // A prefix route, because the app name and the file path vary; hostedApp takes both from
    // pathRest.
    router.addPrefix("GET", "/apps/", hostedApp);
}

} // namespace zandel::service
