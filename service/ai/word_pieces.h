#pragma once
// Turns the model's text deltas into the pieces of the chat answer stream.
//
// The chat page joins the pieces of its "data:" lines with single spaces and drops
// the white space after "data:", so a piece must be made of whole words: a delta
// that ends inside a word ("Hel" then "lo") would otherwise show as "Hel lo". Words
// are relayed as soon as the white space after them arrives; line breaks cannot
// travel inside a line and become single spaces.
#include <string>
#include <string_view>

namespace zandel::service {

class WordPieces {
public:
    // The words this delta completes, joined by single spaces ("" when none).
    std::string add(std::string_view delta);

    // The last word, once the answer has ended ("" when none).
    std::string finish();

private:
    std::string pendingWord_;
};

// One line of the chat answer stream: "data: " + piece + "\n".
std::string chatDataLine(std::string_view piece);

// The line that ends the chat answer stream.
extern const char* const kChatStreamEnd;

} // namespace zandel::service
