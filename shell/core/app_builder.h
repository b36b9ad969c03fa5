// Collects the host services in registration order before the app runs.
#pragma once

#include "host_service.h"

#include <memory>
#include <string>
#include <vector>

namespace zandel {

class AppBuilder {
public:
    AppBuilder& registerService(std::unique_ptr<HostService> service) {
        services_.push_back(std::move(service));
        return *this;
    }
    const std::vector<std::unique_ptr<HostService>>& services() const { return services_; }
    std::vector<std::unique_ptr<HostService>> takeServices() { return std::move(services_); }

private:
    std::vector<std::unique_ptr<HostService>> services_;
};

} // namespace zandel
