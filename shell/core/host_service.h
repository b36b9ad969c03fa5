// A group of bridge commands under one plugin name ("plugin:NAME|command").
#pragma once

#include "command_result.h"
#include "json.h"

#include <string_view>

namespace zandel {

class HostService {
public:
    virtual ~HostService() = default;
    virtual std::string_view plugin() const = 0;
    virtual bool implements(std::string_view command) const = 0;
    // Runs on the main thread; `args` is always a JSON object.
    virtual CommandResult handle(std::string_view command, const Json& args) = 0;
};

} // namespace zandel
