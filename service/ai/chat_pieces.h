#pragma once
// The chat answer stream: each "data: " line carries one JSON string holding a
// piece of the model's text exactly as written (spaces and line breaks included);
// the page joins the pieces as they are. "data: [DONE]" ends the answer. The
// answer carries the header "X-Answer-Pieces: json" so a page can tell this
// framing from one whose pieces are bare words joined with spaces.
#include <string>
#include <string_view>

namespace zandel::service {

class ChatPieces {
public:
    // The data line for this delta ("" when it holds nothing to send yet). A
    // character whose bytes are split across deltas waits for its last byte, so
    // every line is valid UTF-8.
    std::string add(std::string_view delta);

    // The data line for bytes still held back ("" when none).
    std::string finish();

private:
    std::string pending_;
};

// One line of the chat answer stream: "data: " + the JSON string of `text` + "\n".
std::string chatPieceLine(std::string_view text);

// The line that ends the chat answer stream.
extern const char* const kChatStreamEnd;

// The response header naming the framing, and its value.
extern const char* const kAnswerPiecesHeader;
extern const char* const kAnswerPiecesJson;

} // namespace zandel::service
