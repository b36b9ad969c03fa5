#include "ai/chat_pieces.h"

#include "core/json_text.h"

namespace zandel::service {

namespace {

// The length of `text` without an incomplete UTF-8 sequence at its end.
std::size_t completeUtf8Length(std::string_view text) {
    // A sequence is at most 4 bytes: look back over at most 3 continuation bytes.
    std::size_t start = text.size();
    int continuation = 0;
    while (start > 0 && continuation < 3 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
        ++continuation;
    }
    if (start == 0) {
        return text.size();
    }
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    std::size_t needed = 1;
    if ((lead & 0xE0) == 0xC0) {
        needed = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        needed = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        needed = 4;
    } else {
        return text.size(); // ASCII or a stray byte: nothing to wait for
    }
    const std::size_t have = text.size() - (start - 1);
    return have < needed ? start - 1 : text.size();
}

} // namespace

const char* const kChatStreamEnd = "data: [DONE]\n";
const char* const kAnswerPiecesHeader = "X-Answer-Pieces";
const char* const kAnswerPiecesJson = "json";

std::string chatPieceLine(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 10);
    line += "data: ";
    appendJsonString(line, text);
    line += '\n';
    return line;
}

std::string ChatPieces::add(std::string_view delta) {
    pending_.append(delta);
    const std::size_t complete = completeUtf8Length(pending_);
    if (complete == 0) {
        return "";
    }
    std::string line = chatPieceLine(std::string_view(pending_).substr(0, complete));
    pending_.erase(0, complete);
    return line;
}

std::string ChatPieces::finish() {
    if (pending_.empty()) {
        return "";
    }
    std::string line = chatPieceLine(pending_);
    pending_.clear();
    return line;
}

} // namespace zandel::service
