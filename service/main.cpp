// zandel-service: the local Service API of Zandel.
//   zandel-service [--data-dir DIR] [--port N] [--host ADDRESS]
#include "core/config.h"
#include "core/log.h"
#include "core/secrets.h"
#include "developer/apps_cli.h"
#include "http/router.h"
#include "http/server.h"
#include "services.h"
#include "store/migrate_store.h"

#include <curl/curl.h>
#include <malloc.h>

#include <cstdlib>
#include <iostream>
#include <string>

using namespace zandel::service;

namespace {

constexpr int kOwnMappingBytes = 1024 * 1024;

void printUsage() {
    std::cout << "Usage: zandel-service [--data-dir DIR] [--port N] [--host ADDRESS]\n"
                 "       zandel-service apps submit|review|message|list ... (reviewer commands)\n"
                 "       zandel-service migrate-store --from <sqlite file> --to <postgresql url>\n"
                 "Serves the Zandel Service API (default http://127.0.0.1:"
              << ZANDEL_SERVICE_DEFAULT_PORT
              << ").\nSettings come from the environment; see service/README.md.\n";
}

// Applies the command line over the environment's settings; false on a bad argument.
bool applyArguments(int argc, char** argv, Config& config) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--data-dir" && hasValue) {
            config.dataDir = argv[++i];
        } else if (argument == "--port" && hasValue) {
            const long port = std::strtol(argv[++i], nullptr, 10);
            if (port <= 0 || port > 65535) {
                return false;
            }
            config.port = static_cast<std::uint16_t>(port);
        } else if (argument == "--host" && hasValue) {
            config.bindAddress = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        printUsage();
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--version") {
        std::cout << "zandel-service " << ZANDEL_SERVICE_VERSION << "\n";
        return 0;
    }
    Config config =
        configFromEnvironment(+[](const char* name) -> const char* { return std::getenv(name); });
    if (argc > 1 && std::string(argv[1]) == "apps") {
        initialiseSecrets();
        const char* key = std::getenv("ZANDEL_DEVELOPER_KEY");
        return appsMain(std::vector<std::string>(argv + 2, argv + argc), config,
                        key != nullptr ? std::optional<std::string>(key) : std::nullopt);
    }
    if (argc > 1 && std::string(argv[1]) == "migrate-store") {
        return migrateStoreMain(std::vector<std::string>(argv + 2, argv + argc), std::cout,
                                std::cerr);
    }
    if (!applyArguments(argc, argv, config)) {
        printUsage();
        return 2;
    }
    // Big buffers (request bodies, parsed notes) get mappings of their own that go
    // back to the system when freed. Without a fixed threshold glibc raises it after
    // the first big free and keeps later big buffers in its heap after a load.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    try {
        initialiseSecrets();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        auto services = makeServices(config);
        Router router;
        registerAllRoutes(router);
        Server server(*services, router);
        const auto port = server.start(services->config.bindAddress, services->config.port);
        log::info("zandel-service listening on http://" + services->config.bindAddress + ":" +
                  std::to_string(port) + ", data in " + services->config.dataDir.string());
        server.waitForSignal();
        log::info("zandel-service stopped");
    } catch (const std::exception& error) {
        log::error(std::string("zandel-service cannot run: ") + error.what());
        return 1;
    }
    curl_global_cleanup();
    return 0;
}
