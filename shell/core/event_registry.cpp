/*
 * Keeps a set of handler ids per event name and drops the entry with its last id, so having
 * listeners is the same as having an entry.
 */
#include "event_registry.h"

#include <cctype>

namespace zandel {

bool isValidEventName(std::string_view name) {
    if (name.empty() || name.size() > 256)
        return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '/' && c != ':' &&
            c != '_')
            return false;
    }
    return true;
}

void EventRegistry::listen(const std::string& event, std::uint64_t handlerId) {
    // Registering the same id twice for an event stores it once, so a single unlisten() removes
    // it.
    handlers_[event].insert(handlerId);
}

bool EventRegistry::unlisten(std::string_view event, std::uint64_t handlerId) {
    auto it = handlers_.find(event);
    if (it == handlers_.end() || it->second.erase(handlerId) == 0)
        return false;
    if (it->second.empty())
        handlers_.erase(it);
    return true;
}

bool EventRegistry::hasListeners(std::string_view event) const {
    return handlers_.find(event) != handlers_.end();
}

} // namespace zandel
