/*
 * Renders Markdown as HTML, either as a bare fragment or as a complete styled page. Both take
 * blocks one at a time from a MarkdownHtmlWriter until it answers false. The page route puts a
 * head before the blocks and a fixed tail after them and hands the result out in pieces, so a
 * caller can send a long page as it is rendered.
 */
#include "share/markdown_html.h"

#include "core/text.h"

namespace zandel::service {

std::string markdownToSafeHtml(std::string_view markdown) {
    MarkdownHtmlWriter writer{std::string(markdown)};
    std::string html;
    while (writer.appendNextBlock(html)) {
    }
    return html;
}

namespace {

std::string pageHead(std::string_view title) {
    return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" +
           escapeHtml(title) +
           " · Zandel</title>\n<style>\n"
           "body{margin:0;background:#050505;color:#eaeaea;font:16px/1.7 system-ui,sans-serif}\n"
           "main{max-width:760px;margin:0 auto;padding:48px 24px}\n"
           "header{color:#888;font:12px monospace;text-transform:uppercase;margin-bottom:24px}\n"
           "h1{border-bottom:1px solid #333;padding-bottom:8px}\n"
           "pre{background:#0f0f0f;border:1px solid #222;padding:12px;overflow-x:auto}\n"
           "code{font-family:monospace}\n"
           "a{color:#8ab4f8}\n"
           "blockquote{margin:0;padding-left:16px;border-left:3px solid #333;color:#bbb}\n"
           "table{border-collapse:collapse;margin:16px 0;display:block;overflow-x:auto}\n"
           "th,td{border:1px solid #333;padding:6px 12px}\n"
           "th{background:#0f0f0f;font-weight:600}\n"
           "li>input[type=checkbox]{margin-right:6px}\n"
           ".math{font-family:monospace;white-space:pre-wrap}\n"
           ".math.display{display:block;margin:12px 0}\n"
           "</style>\n</head>\n<body>\n<main>\n<header>Shared with Zandel · " +
           escapeHtml(title) + "</header>\n<article>\n";
}

constexpr std::string_view kPageTail = "</article>\n</main>\n</body>\n</html>\n";

} // namespace

SharePageWriter::SharePageWriter(std::string title, std::string markdown)
    : title_(std::move(title)), writer_(std::move(markdown)) {}

// The size is checked only between blocks, so a piece can overshoot by the block that crosses the
// limit, and the head counts towards the first piece. Pass at least 1: with 0 no block is taken
// and the end never comes.
std::optional<std::string> SharePageWriter::next(std::size_t pieceBytes) {
    if (done_) {
        return std::nullopt;
    }
    std::string piece;
    if (!headSent_) {
        piece = pageHead(title_);
        headSent_ = true;
    }
    while (piece.size() < pieceBytes) {
        if (!writer_.appendNextBlock(piece)) {
            piece += kPageTail;
            done_ = true;
            break;
        }
    }
    return piece;
}

std::string sharePageHtml(std::string_view title, std::string_view markdown) {
    SharePageWriter writer{std::string(title), std::string(markdown)};
    std::string page;
    // npos exceeds the size of any string, so the first call returns the whole page and the second
    // ends the loop.
    while (auto piece = writer.next(std::string::npos)) {
        page += *piece;
    }
    return page;
}

} // namespace zandel::service
