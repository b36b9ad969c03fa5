// How host events travel: an event name and its JSON payload.
#pragma once

#include "json.h"

#include <functional>
#include <string>

namespace zandel {

using EventCallback = std::function<void(const std::string& event, const Json& payload)>;

} // namespace zandel
