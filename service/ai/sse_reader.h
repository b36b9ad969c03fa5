#pragma once
// Reads a server-sent-events body (the streamed chat-completions answer) as it
// arrives: bytes in, the payloads of complete "data:" lines out.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandel::service {

class SseReader {
public:
    // Adds received bytes; returns the payloads of the "data:" lines they complete,
    // in order. Other lines (comments, "event:", blank separators) are skipped.
    std::vector<std::string> add(std::string_view bytes);

    // The payload of a last "data:" line that ended without a line feed.
    std::optional<std::string> finish();

private:
    std::string buffer_;
};

// What one streamed chunk says.
struct StreamChunk {
    bool done = false;        // the "[DONE]" payload
    std::string textDelta;    // choices[0].delta.content, "" when none
    std::string errorMessage; // a chunk holding {"error": …} instead of choices
    bool readable = true;     // false when the payload is not JSON
};

StreamChunk readStreamChunk(std::string_view payload);

} // namespace zandel::service
