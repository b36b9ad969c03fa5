// Outcome of a bridge command: a JSON value, or an error text for the page.
#pragma once

#include "json.h"

#include <string>

namespace zandel {

struct CommandResult {
    bool ok = false;
    Json value;
    std::string error;

    static CommandResult success(Json value = Json()) { return {true, std::move(value), {}}; }
    static CommandResult failure(std::string error) { return {false, Json(), std::move(error)}; }
};

} // namespace zandel
