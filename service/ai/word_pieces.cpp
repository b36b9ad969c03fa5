/*
 * Gathers bytes in pendingWord_ until white space closes the word, so a word spread over several
 * deltas comes out whole; finish has to follow the last add, or the final word stays behind.
 */
#include "ai/word_pieces.h"

namespace zandel::service {

const char* const kChatStreamEnd = "data: [DONE]\n";

namespace {

// ASCII white space only: bytes of multi-byte UTF-8 characters are never split.
bool isBreak(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string WordPieces::add(std::string_view delta) {
    std::string completed;
    for (const char c : delta) {
        if (!isBreak(c)) {
            pendingWord_.push_back(c);
            continue;
        }
        // Leading or repeated white space closes no word and adds nothing.
        if (pendingWord_.empty()) {
            continue;
        }
        if (!completed.empty()) {
            completed.push_back(' ');
        }
        completed += pendingWord_;
        pendingWord_.clear();
    }
    return completed;
}

std::string WordPieces::finish() {
    std::string last;
    // The swap also empties the pending word, so a second call returns "".
    last.swap(pendingWord_);
    return last;
}

std::string chatDataLine(std::string_view piece) {
    std::string line;
    line.reserve(piece.size() + 7);
    line += "data: ";
    line += piece;
    line += '\n';
    return line;
}

} // namespace zandel::service
