// A group of bridge commands under one plugin name ("plugin:NAME|command").
#pragma once

#include "commands.h"

namespace zandel {

class HostService {
public:
    virtual ~HostService() = default;
    // Adds the service's commands; their handlers run on the main thread
    // and may refer to the service, which outlives the registry's use.
    virtual void registerCommands(CommandRegistry& registry) = 0;
};

} // namespace zandel
