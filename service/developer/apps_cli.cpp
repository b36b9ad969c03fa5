/*
 * Runs the reviewer's and developer's commands on submitted apps from the command line. The outer
 * entry point takes the data folder out of the arguments, opens the services and passes the
 * remaining words to a dispatcher, which picks the handler by the first word. Handlers load an app
 * from the developer store, change their own copy and save it back; submit also stores the
 * frontend's files, after the app row they belong to. Results go to `out` and complaints to `err`.
 * The exit status is 0 on success, 2 when the call itself is incomplete or malformed, and 1 when
 * the work could not be done.
 */
#include "developer/apps_cli.h"

#include "core/secrets.h"
#include "developer/app_files.h"
#include "developer/developer_store.h"
#include "developer/frontend_file_store.h"
#include "services.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <ostream>
#include <sstream>

namespace zandel::service {

// A const at namespace scope is normally private to its source file; the extern declaration in the
// header, included above, makes this one visible elsewhere. It therefore has to stay outside the
// unnamed namespace.
const char* const kAppsUsage =
    "Usage:\n"
    "  zandel-service apps submit --name NAME --description TEXT --source FILE\n"
    "                             [--frontend FOLDER] [--author NAME] [--category NAME]\n"
    "      (the developer key is read from the ZANDEL_DEVELOPER_KEY environment setting)\n"
    "  zandel-service apps review NAME approve [--part backend|frontend|both]\n"
    "  zandel-service apps review NAME deny --reason TEXT [--part backend|frontend|both]\n"
    "  zandel-service apps message NAME TEXT\n"
    "  zandel-service apps list\n"
    "Every command takes --data-dir DIR like the service.\n";

namespace {

constexpr std::uintmax_t kSourceByteLimit = 1024 * 1024;

// "--name value" options after the positional words; nullopt on an unknown or
// incomplete option.
std::optional<std::map<std::string, std::string>> optionsOf(const std::vector<std::string>& args,
                                                            std::size_t from,
                                                            const std::vector<std::string>& known) {
    std::map<std::string, std::string> options;
    // Words are taken in pairs, so whatever follows an option name is its value, even if it starts
    // with "--". `from` skips the positional words: 1 for submit, 3 for review.
    for (std::size_t i = from; i < args.size(); i += 2) {
        const std::string& name = args[i];
        bool isKnown = false;
        for (const std::string& one : known) {
            isKnown = isKnown || name == "--" + one;
        }
        // Refuses a stray word as well as a known option at the very end with no value after it.
        // Past this test the name surely starts with "--", which substr(2) below takes off.
        if (!isKnown || i + 1 >= args.size()) {
            return std::nullopt;
        }
        // An option given twice keeps its last value.
        options[name.substr(2)] = args[i + 1];
    }
    return options;
}

std::string optionOr(const std::map<std::string, std::string>& options, const std::string& name,
                     const std::string& fallback) {
    const auto found = options.find(name);
    return found == options.end() ? fallback : found->second;
}

// "12/15/2026, 09:05:01" in UTC: the form the console writes its own timestamps in.
std::string timestampText(std::int64_t millis) {
    // Whole seconds are enough for the text, so the milliseconds are dropped: 90061000 becomes
    // 90061 seconds, one day and 3661 seconds, printed as "01/02/1970, 01:01:01".
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // The text takes 20 characters and a terminating NUL for a four-digit year, so 32 leaves room.
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y, %H:%M:%S", &utc);
    return text;
}

// Returns the exit status, so that a handler can complain and leave in one statement.
int usageError(std::ostream& err, const std::string& why) {
    err << why << "\n" << kAppsUsage;
    return 2;
}

// Creates an app or replaces the developer's own app of the same name. Arguments, key, source size
// and frontend folder are all checked before the first write, so a refusal up to that point leaves
// the store as it was.
int submit(const std::vector<std::string>& args, Services& services,
           const std::optional<std::string>& developerKey, std::ostream& out, std::ostream& err) {
    const auto options =
        optionsOf(args, 1, {"name", "description", "source", "frontend", "author", "category"});
    if (!options || !options->count("name") || !options->count("description") ||
        !options->count("source")) {
        return usageError(err, "submit needs --name, --description and --source.");
    }
    const std::string name = options->at("name");
    if (!isValidAppName(name)) {
        err << "The app name must be 1 to 63 of a-z, 0-9, - and _, starting with a letter or "
               "digit.\n";
        return 2;
    }
    if (!developerKey || developerKey->empty()) {
        err << "Set ZANDEL_DEVELOPER_KEY to the developer key shown in the console.\n";
        return 2;
    }
    DeveloperStore* store = services.developers.get();
    // The store knows developers by this hash, so the key is hashed once here and the hash is used
    // for every lookup and for the app's owner.
    const std::string keyHash = sha256Hex(*developerKey);
    if (!store->developerExists(keyHash)) {
        err << "This developer key is not registered.\n";
        return 1;
    }
    const std::filesystem::path sourceFile = options->at("source");
    std::error_code error;
    // The size is asked for before the file is opened, so an oversized source is not loaded. On
    // failure `error` is set and the size must not be used, hence the order of the test.
    const auto sourceSize = std::filesystem::file_size(sourceFile, error);
    if (error || sourceSize > kSourceByteLimit) {
        err << "The source file cannot be read or is larger than 1 MB.\n";
        return 1;
    }
    std::ifstream input(sourceFile, std::ios::binary);
    std::ostringstream source;
    source << input.rdbuf();

    const std::int64_t now = services.clock->nowMillis();
    auto existing = store->findByName(name);
    // Names are shared by all developers, so a name already taken can be submitted again just by
    // the key that owns it.
    if (existing && existing->developerKeyHash != keyHash) {
        err << "Another developer's app is called " << name << ".\n";
        return 1;
    }
    // Starting from the stored app keeps its id, creation time and, unless an option replaces
    // them, its author, category and frontend. Keeping the id is what makes saveApp replace the
    // app instead of adding one.
    DeveloperApp app = existing ? *existing : DeveloperApp{};
    if (!existing) {
        app.id = randomIdentifier();
        app.name = name;
        app.developerKeyHash = keyHash;
        app.createdAt = now;
    }
    app.description = options->at("description");
    if (app.author.empty()) {
        // Without --author the app is signed with the developer's username.
        const auto accountId = store->accountOf(keyHash);
        const auto account = accountId ? services.accounts->findById(*accountId) : std::nullopt;
        app.author = account ? account->username : "unknown";
    }
    // The option wins over the author kept from an earlier submission or filled in above. The
    // category works the same way, with "General" when there is none yet.
    app.author = optionOr(*options, "author", app.author);
    app.category = optionOr(*options, "category", app.category.empty() ? "General" : app.category);
    app.sourceCode = source.str();
    // The actions are rebuilt from the new source, so those of the earlier source do not remain
    // and each gets the time of this submission.
    app.actions = actionsFromPython(app.sourceCode, now);
    // A new submission waits for review again.
    app.authorized = "PENDING";
    app.denialReason.clear();

    // The frontend's files are read (and checked against the limits) before anything
    // is stored; they go in once the app row exists, which they belong to.
    std::optional<std::vector<FrontendFile>> frontendFiles;
    // Copied before `app.frontend` is replaced: it is needed to go back if storing the files
    // fails, and to find the old build's files once the new ones are in.
    std::optional<AppFrontend> oldFrontend = app.frontend;
    if (options->count("frontend")) {
        auto read = readFrontendFolder(options->at("frontend"));
        if (const auto* why = std::get_if<std::string>(&read)) {
            err << "The frontend was not taken: " << *why << ".\n";
            return 1;
        }
        frontendFiles = std::move(std::get<std::vector<FrontendFile>>(read));
        const std::string buildId = randomIdentifier();
        // The key holds a new build id each time, so the new files do not mix with the old
        // build's. It uses the bare id without "STAGING:", so approval can drop that prefix
        // without changing where the files are found.
        const std::string folder = (std::filesystem::path("apps") / app.id / buildId).string();
        app.frontend = AppFrontend{"STAGING:" + buildId, "PENDING", "NOT_LIVE", folder, ""};
    }
    // The name was looked up earlier, but another process may have taken it since; saveApp has the
    // last word. No frontend files have been stored yet, so nothing needs undoing.
    if (!store->saveApp(app)) {
        err << "Another app is called " << name << ".\n";
        return 1;
    }
    if (frontendFiles) {
        try {
            services.frontendFiles->putBuild(app.id, app.frontend->folder, *frontendFiles);
        } catch (const std::exception&) {
            // The app keeps the frontend it had rather than one without files.
            app.frontend = oldFrontend;
            store->saveApp(app);
            // Passed on to runAppsCommand, which prints the reason and returns 1. The new source
            // and description remain saved; just the frontend goes back.
            throw;
        }
        // The old build is dropped last, after the new files are stored, because the failure path
        // above still points the app at it. Without --frontend this is not reached and the earlier
        // frontend stays.
        if (oldFrontend) {
            services.frontendFiles->dropBuild(app.id, oldFrontend->folder);
            // A build from before the files moved into the database may still be on disk.
            if (const auto legacy =
                    legacyFrontendFolder(services.config.dataDir, oldFrontend->folder)) {
                // `error` is not looked at afterwards: a folder that is absent or cannot be
                // removed does not fail a submission that is already stored.
                std::filesystem::remove_all(*legacy, error);
            }
        }
    }
    out << "Submitted " << name << " (app id " << app.id << ", " << app.actions.size() << " actions"
        << (app.frontend ? ", with a frontend" : "") << "); waiting for review.\n";
    return 0;
}

int review(const std::vector<std::string>& args, Services& services, std::ostream& out,
           std::ostream& err) {
    // The size test guards args[2]. The words are "review", the app name and the verdict, so
    // options start at index 3.
    if (args.size() < 3 || (args[2] != "approve" && args[2] != "deny")) {
        return usageError(err, "review needs an app name and approve or deny.");
    }
    const auto options = optionsOf(args, 3, {"reason", "part"});
    if (!options) {
        return usageError(err, "review takes --reason and --part.");
    }
    const std::string part = optionOr(*options, "part", "both");
    if (part != "backend" && part != "frontend" && part != "both") {
        return usageError(err, "--part is backend, frontend or both.");
    }
    const bool approve = args[2] == "approve";
    const std::string reason = optionOr(*options, "reason", "");
    // Checked before the app is looked up, so a denial without a reason changes nothing.
    if (!approve && reason.empty()) {
        return usageError(err, "A denial needs --reason, which the developer reads.");
    }
    DeveloperStore* store = services.developers.get();
    auto app = store->findByName(args[1]);
    if (!app) {
        err << "No app is called " << args[1] << ".\n";
        return 1;
    }
    // True for "backend" and "both". Approval also clears the reason left by an earlier denial.
    if (part != "frontend") {
        app->authorized = approve ? "AUTHORIZED" : "DENIED";
        app->appStatus = approve ? "LIVE" : "NOT_LIVE";
        app->denialReason = approve ? "" : reason;
    }
    if (part != "backend" && app->frontend) {
        // A reference into the loaded app, so that the saveApp below stores these changes with the
        // backend's in one go.
        AppFrontend& frontend = *app->frontend;
        frontend.authorized = approve ? "AUTHORIZED" : "DENIED";
        frontend.status = approve ? "LIVE" : "NOT_LIVE";
        frontend.denialReason = approve ? "" : reason;
        constexpr std::string_view staging = "STAGING:";
        // rfind with position 0 matches at the start alone, so this is a prefix test.
        // "STAGING:ab12" becomes "ab12"; a build approved before has no prefix and stays as it is,
        // and a denied one keeps its prefix.
        if (approve && frontend.buildId.rfind(staging, 0) == 0) {
            frontend.buildId.erase(0, staging.size());
        }
    }
    store->saveApp(*app);
    out << (approve ? "Approved " : "Denied ") << app->name << " (" << part << ").\n";
    return 0;
}

int message(const std::vector<std::string>& args, Services& services, std::ostream& out,
            std::ostream& err) {
    // The text has to arrive as one argument, so a message with spaces must be quoted in the
    // shell.
    if (args.size() != 3 || args[2].empty()) {
        return usageError(err, "message needs an app name and the text.");
    }
    DeveloperStore* store = services.developers.get();
    const auto app = store->findByName(args[1]);
    if (!app) {
        err << "No app is called " << args[1] << ".\n";
        return 1;
    }
    const std::int64_t now = services.clock->nowMillis();
    // One clock reading gives both the readable timestamp and the stored creation time, so the two
    // agree to the second.
    store->addMessage(app->id, AppMessage{"reviewer", args[2], timestampText(now), now});
    out << "Sent to the developer of " << app->name << ".\n";
    return 0;
}

int list(Services& services, std::ostream& out) {
    DeveloperStore* store = services.developers.get();
    const auto apps = store->allApps();
    if (apps.empty()) {
        out << "No apps submitted.\n";
    }
    // With no apps the loop does not run, and an empty list still counts as success.
    for (const DeveloperApp& app : apps) {
        out << app.name << "  id " << app.id << "  by " << app.author << "  backend "
            << app.authorized << "/" << app.appStatus;
        if (app.frontend) {
            out << "  frontend " << app.frontend->authorized << "/" << app.frontend->status
                << " build " << app.frontend->buildId;
        } else {
            out << "  no frontend";
        }
        // Fetched separately for each app, as messages are not part of the app loaded above.
        const auto messages = store->messages(app.id);
        out << "  " << messages.size() << " messages\n";
        for (const AppMessage& one : messages) {
            out << "    [" << one.timestamp << "] " << one.from << ": " << one.message << "\n";
        }
    }
    return 0;
}

} // namespace

int runAppsCommand(const std::vector<std::string>& args, Services& services,
                   const std::optional<std::string>& developerKey, std::ostream& out,
                   std::ostream& err) {
    if (args.empty()) {
        return usageError(err, "Which apps command?");
    }
    // Exceptions from the handlers, such as the one submit passes on, end here as a message and
    // status 1 instead of leaving the function.
    try {
        if (args[0] == "submit") {
            return submit(args, services, developerKey, out, err);
        }
        if (args[0] == "review") {
            return review(args, services, out, err);
        }
        if (args[0] == "message") {
            return message(args, services, out, err);
        }
        // "list" takes no further words; with any, it falls through to the usage error at the end.
        if (args[0] == "list" && args.size() == 1) {
            return list(services, out);
        }
    } catch (const std::exception& error) {
        err << "The apps command failed: " << error.what() << "\n";
        return 1;
    }
    return usageError(err, "Unknown apps command.");
}

} // namespace zandel::service

namespace zandel::service {

int appsMain(std::vector<std::string> args, Config config,
             const std::optional<std::string>& developerKey) {
    // Has to happen before the dispatch, since the option parser would refuse --data-dir as
    // unknown. It may stand anywhere: "list --data-dir /x" leaves just "list".
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data-dir" && i + 1 < args.size()) {
            config.dataDir = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            // The first match is used and the loop left, as the erase has shifted the words behind
            // it.
            break;
        }
    }
    try {
        // Opening the services may fail before any command runs; that is reported by the catch
        // below, while failures within a command are handled in runAppsCommand.
        auto services = makeServices(std::move(config));
        return runAppsCommand(args, *services, developerKey, std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "The apps command cannot run: " << error.what() << "\n";
        return 1;
    }
}

} // namespace zandel::service
