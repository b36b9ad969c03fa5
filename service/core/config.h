#pragma once
// Settings of the service, read once at start from the environment (and the
// command line for the data folder and port). Every value has a working default.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zandel::service {

struct Config {
    std::string bindAddress = "127.0.0.1";            // ZANDEL_SERVICE_HOST
    std::uint16_t port = ZANDEL_SERVICE_DEFAULT_PORT; // ZANDEL_SERVICE_PORT
    std::filesystem::path dataDir;                    // ZANDEL_SERVICE_DATA_DIR, else XDG data home
    std::size_t maxConnections = 256;                 // ZANDEL_SERVICE_MAX_CONNECTIONS
    std::size_t workerThreads = 8;                    // ZANDEL_SERVICE_WORKERS
    std::size_t headLimit = 16 * 1024;                // request line and headers, bytes
    std::size_t bodyLimit = 25 * 1024 * 1024;         // uploads up to 25 MB
    std::size_t jsonDepthLimit = 64;
    int requestTimeoutSeconds = 30; // whole request must arrive in this time
    int idleTimeoutSeconds = 15;    // keep-alive wait for the next request
    int writeTimeoutSeconds = 60;   // one write (or one streamed chunk)
    std::string smtpUrl;            // ZANDEL_SMTP_URL, e.g. smtps://user:pass@host:465
    std::string mailFrom = "Zandel <no-reply@zandel.localhost>"; // ZANDEL_MAIL_FROM
    std::string googleClientId;                                  // ZANDEL_GOOGLE_CLIENT_ID
    std::string googleClientSecret;                              // ZANDEL_GOOGLE_CLIENT_SECRET
    std::string googleRedirectUri = "http://localhost:3000";     // ZANDEL_GOOGLE_REDIRECT_URI
    std::string googleTokenUrl = "https://oauth2.googleapis.com/token"; // ZANDEL_GOOGLE_TOKEN_URL
    // Origins allowed besides the app's and the dev server's, from the comma list
    // ZANDEL_SERVICE_EXTRA_ORIGINS (for test harnesses that serve the pages elsewhere).
    std::vector<std::string> extraOrigins;
    std::string publicBaseUrl; // ZANDEL_SERVICE_PUBLIC_URL (links the service prints)
    // Host names accepted besides loopback with the port and the public URL's host,
    // from the comma list ZANDEL_SERVICE_PUBLIC_HOSTS ("api.example.com,10.0.0.5:47830").
    std::vector<std::string> publicHosts;
    // Request bodies held at once, all requests together (ZANDEL_SERVICE_BODY_BUDGET, bytes).
    std::size_t bodyBudget = 96 * 1024 * 1024;
    // ZANDEL_SMTP_ALLOW_PLAIN=1 lets an smtp:// URL send without TLS.
    bool smtpAllowPlain = false;
    // Reverse proxies whose X-Forwarded-For names the client, from the comma list
    // ZANDEL_TRUSTED_PROXIES (addresses; empty: the peer is always the client).
    std::vector<std::string> trustedProxies;
    std::size_t hashThreads = 0; // ZANDEL_HASH_THREADS; 0: half the cores, at least 1
    std::size_t hashQueue = 4;   // ZANDEL_HASH_QUEUE: hashes waiting before 503
    // ZANDEL_DATABASE_URL: postgresql://… stores everything in that PostgreSQL
    // database; empty keeps the SQLite file in the data folder.
    std::string databaseUrl;
    // ZANDEL_DATABASE_POOL: database connections of this instance; 0 means one per
    // worker thread plus one.
    std::size_t databasePool = 0;
    // On SIGTERM/SIGINT, how long requests in flight may take to finish before the
    // service exits anyway (ZANDEL_SHUTDOWN_GRACE_SECONDS).
    int shutdownGraceSeconds = 20;

    // Settings other parts of the service read by name (for example the language
    // model's); kept here so they are read in one place.
    std::map<std::string, std::string> extra;

    std::string extraOr(const std::string& name, const std::string& fallback) const;
};

// Reads the environment; `environment` is a lookup so tests can pass their own.
using EnvironmentLookup = const char* (*)(const char*);
Config configFromEnvironment(EnvironmentLookup lookup);

// The default data folder: $XDG_DATA_HOME (or ~/.local/share)/com.velmora.zandel/service.
std::filesystem::path defaultDataDir(EnvironmentLookup lookup);

} // namespace zandel::service
