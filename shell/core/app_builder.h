// Collects the host services in registration order before the app runs,
// and the commands they register.
#pragma once

#include "commands.h"
#include "host_service.h"

#include <memory>
#include <vector>

namespace zandel {

class AppBuilder {
public:
    AppBuilder& registerService(std::unique_ptr<HostService> service) {
        service->registerCommands(commands_);
        services_.push_back(std::move(service));
        return *this;
    }
    const CommandRegistry& commands() const { return commands_; }

    // The services and their commands, handed to the bridge.
    std::vector<std::unique_ptr<HostService>> takeServices() { return std::move(services_); }
    CommandRegistry takeCommands() { return std::move(commands_); }

private:
    std::vector<std::unique_ptr<HostService>> services_;
    CommandRegistry commands_;
};

} // namespace zandel
