// The events pages listen to, each with the page-side handler ids.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace zandel {

// Event names are 1..256 characters of [A-Za-z0-9-/:_].
bool isValidEventName(std::string_view name);

class EventRegistry {
public:
    void listen(const std::string& event, std::uint64_t handlerId);
    // False when the handler was not registered for the event.
    bool unlisten(std::string_view event, std::uint64_t handlerId);
    bool hasListeners(std::string_view event) const;
    // Forgets everything, e.g. when the page that registered is replaced.
    void clear() { handlers_.clear(); }

private:
    std::map<std::string, std::set<std::uint64_t>, std::less<>> handlers_;
};

} // namespace zandel
