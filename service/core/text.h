#pragma once
// Small text helpers shared by the handlers.
#include <cstdint>
#include <string>
#include <string_view>

namespace zandel::service {

// Header values arrive as ISO-8859-1 bytes; this gives their text as UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

// True when the text is valid UTF-8 (documents and JSON strings must be).
bool isValidUtf8(std::string_view text);

// "2025-03-07T10:15:00.000Z" for a time in milliseconds since the epoch.
std::string isoTimeFromMillis(std::int64_t millis);

// Escapes & < > " ' for HTML text and attribute values.
std::string escapeHtml(std::string_view text);

// Lower-case ASCII copy (header names, e-mail addresses).
std::string asciiLower(std::string_view text);

// Removes spaces and tabs at both ends.
std::string_view trimSpaces(std::string_view text);

} // namespace zandel::service
