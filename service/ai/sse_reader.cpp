/*
 * Splits a received byte stream into lines and decodes the payloads in a separate step. SseReader
 * holds the bytes after the last line feed in buffer_ between calls, so it does not matter where a
 * received block ends; finish gives out what is left. readStreamChunk keeps no state and turns one
 * payload into the fields of a StreamChunk.
 */
#include "ai/sse_reader.h"

#include <nlohmann/json.hpp>

namespace zandel::service {

namespace {

// The payload of one line when it is a data line: "data:" and one optional space removed.
std::optional<std::string> dataPayload(std::string_view line) {
    // Lines are cut at the line feed, so one ending in CR LF still carries its carriage return
    // here.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    constexpr std::string_view prefix = "data:";
    if (line.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    line.remove_prefix(prefix.size());
    // Just one space goes; further ones belong to the payload.
    if (!line.empty() && line.front() == ' ') {
        line.remove_prefix(1);
    }
    return std::string(line);
}

} // namespace

std::vector<std::string> SseReader::add(std::string_view bytes) {
    buffer_.append(bytes);
    std::vector<std::string> payloads;
    std::size_t start = 0;
    for (std::size_t end = buffer_.find('\n'); end != std::string::npos;
         end = buffer_.find('\n', start)) {
        if (auto payload = dataPayload(std::string_view(buffer_).substr(start, end - start))) {
            payloads.push_back(std::move(*payload));
        }
        start = end + 1;
    }
    // Erased once after the loop, which leaves an unfinished line at the front: "data: a\nda"
    // returns "a" and keeps "da".
    buffer_.erase(0, start);
    return payloads;
}

std::optional<std::string> SseReader::finish() {
    auto payload = dataPayload(buffer_);
    buffer_.clear();
    return payload;
}

StreamChunk readStreamChunk(std::string_view payload) {
    StreamChunk chunk;
    // Tested before parsing, because this marker is not valid JSON.
    if (payload == "[DONE]") {
        chunk.done = true;
        return chunk;
    }
    // With exceptions turned off, a parse failure comes back as a discarded value.
    const auto value = nlohmann::json::parse(payload, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        chunk.readable = false;
        return chunk;
    }
    if (const auto error = value.find("error"); error != value.end()) {
        if (error->is_object() && error->contains("message") && (*error)["message"].is_string()) {
            chunk.errorMessage = (*error)["message"].get<std::string>();
        } else {
            chunk.errorMessage = error->dump();
        }
        // An empty errorMessage stands for no error, so an error without text needs a substitute.
        if (chunk.errorMessage.empty()) {
            chunk.errorMessage = "the model sent an error";
        }
        return chunk;
    }
    const auto choices = value.find("choices");
    if (choices == value.end() || !choices->is_array() || choices->empty()) {
        return chunk; // keep-alive or usage chunk without text
    }
    const auto& first = (*choices)[0];
    if (!first.is_object()) {
        return chunk;
    }
    const auto delta = first.find("delta");
    if (delta != first.end() && delta->is_object()) {
        const auto content = delta->find("content");
        if (content != delta->end() && content->is_string()) {
            chunk.textDelta = content->get<std::string>();
        }
    }
    return chunk;
}

} // namespace zandel::service
