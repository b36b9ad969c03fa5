#pragma once
// The public share page: a document's Markdown as safe HTML (see markdown_blocks.h)
// inside a static page with its own styles. No raw HTML from the text, no live
// link to a script or data address, formulas shown as written.
#include "share/markdown_blocks.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zandel::service {

std::string markdownToSafeHtml(std::string_view markdown);

// The public page for a shared document, piece by piece.
class SharePageWriter {
public:
    SharePageWriter(std::string title, std::string markdown);
    // The next piece of the page (about `pieceBytes` long, whole blocks), nullopt after the end.
    std::optional<std::string> next(std::size_t pieceBytes);

private:
    std::string title_;
    MarkdownHtmlWriter writer_;
    bool headSent_ = false;
    bool done_ = false;
};

// The whole public page for a shared document.
std::string sharePageHtml(std::string_view title, std::string_view markdown);

} // namespace zandel::service
