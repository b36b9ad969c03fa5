#pragma once
// Turns a document's Markdown into safe HTML for the public share page. Every
// character of the source is escaped first; only a small set of block and inline
// forms is then rendered (headings, paragraphs, lists, fenced code, bold, italic,
// inline code). No link, image or raw HTML is ever produced from the text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zandel::service {

// Renders line by line, so a long document never exists as HTML all at once.
class MarkdownHtmlWriter {
public:
    // Appends the HTML that this line (without its line feed) completes.
    void addLine(std::string_view line, std::string& out);
    // Appends what the last lines left open.
    void finish(std::string& out);

private:
    void closeParagraph(std::string& out);
    void closeList(std::string& out);

    std::string paragraph_; // escaped text of the open paragraph
    std::string openList_;  // "ul", "ol" or empty
    bool inCode_ = false;
};

std::string markdownToSafeHtml(std::string_view markdown);

// The public page for a shared document, piece by piece.
class SharePageWriter {
public:
    SharePageWriter(std::string title, std::string markdown);
    // The next piece of the page (about `pieceBytes` long, whole lines), nullopt after the end.
    std::optional<std::string> next(std::size_t pieceBytes);

private:
    std::string title_;
    std::string markdown_;
    MarkdownHtmlWriter writer_;
    std::size_t position_ = 0; // start of the next markdown line
    bool headSent_ = false;
    bool done_ = false;
};

// The whole public page for a shared document.
std::string sharePageHtml(std::string_view title, std::string_view markdown);

} // namespace zandel::service
