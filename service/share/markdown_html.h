#pragma once
// Turns a document's Markdown into safe HTML for the public share page. Every
// character of the source is escaped first; only a small set of block and inline
// forms is then rendered (headings, paragraphs, lists, fenced code, bold, italic,
// inline code). No link, image or raw HTML is ever produced from the text.
#include <string>
#include <string_view>

namespace zandel::service {

std::string markdownToSafeHtml(std::string_view markdown);

// The whole public page for a shared document.
std::string sharePageHtml(std::string_view title, std::string_view markdown);

} // namespace zandel::service
