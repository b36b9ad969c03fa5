#include "share/markdown_html.h"

#include "core/text.h"

namespace zandel::service {

namespace {

// Appends "<tag>" or "</tag>" (built piece by piece: GCC 12 warns falsely about
// chains of string concatenation here).
void appendTag(std::string& out, std::string_view tag, bool closing) {
    out += closing ? "</" : "<";
    out += tag;
    out += '>';
}

// Renders `**bold**`, `*italic*` and `` `code` `` inside text that is already escaped.
std::string renderInline(std::string_view escaped) {
    std::string out;
    std::size_t i = 0;
    while (i < escaped.size()) {
        if (escaped[i] == '`') {
            const std::size_t end = escaped.find('`', i + 1);
            if (end != std::string_view::npos) {
                out += "<code>";
                out.append(escaped.substr(i + 1, end - i - 1));
                out += "</code>";
                i = end + 1;
                continue;
            }
        }
        if (escaped.substr(i, 2) == "**") {
            const std::size_t end = escaped.find("**", i + 2);
            if (end != std::string_view::npos && end > i + 2) {
                out += "<strong>" + renderInline(escaped.substr(i + 2, end - i - 2)) + "</strong>";
                i = end + 2;
                continue;
            }
        }
        if (escaped[i] == '*' || escaped[i] == '_') {
            const std::size_t end = escaped.find(escaped[i], i + 1);
            if (end != std::string_view::npos && end > i + 1 && escaped[i + 1] != ' ') {
                out += "<em>" + renderInline(escaped.substr(i + 1, end - i - 1)) + "</em>";
                i = end + 1;
                continue;
            }
        }
        out.push_back(escaped[i]);
        ++i;
    }
    return out;
}

int headingLevel(std::string_view line) {
    int level = 0;
    while (level < static_cast<int>(line.size()) && line[level] == '#') {
        ++level;
    }
    return level >= 1 && level <= 6 && static_cast<int>(line.size()) > level && line[level] == ' '
               ? level
               : 0;
}

// The text after "- ", "* ", "+ " or "12. ", or npos when the line is no list item.
std::size_t listItemStart(std::string_view line, bool& ordered) {
    const std::size_t indent = line.find_first_not_of(" \t");
    if (indent == std::string_view::npos) {
        return std::string_view::npos;
    }
    const std::string_view trimmed = line.substr(indent);
    if (trimmed.size() >= 2 && (trimmed[0] == '-' || trimmed[0] == '*' || trimmed[0] == '+') &&
        trimmed[1] == ' ') {
        ordered = false;
        return indent + 2;
    }
    std::size_t digits = 0;
    while (digits < trimmed.size() && trimmed[digits] >= '0' && trimmed[digits] <= '9') {
        ++digits;
    }
    if (digits > 0 && digits + 1 < trimmed.size() && trimmed[digits] == '.' &&
        trimmed[digits + 1] == ' ') {
        ordered = true;
        return indent + digits + 2;
    }
    return std::string_view::npos;
}

} // namespace

void MarkdownHtmlWriter::closeParagraph(std::string& out) {
    if (!paragraph_.empty()) {
        out += "<p>" + renderInline(paragraph_) + "</p>\n";
        paragraph_.clear();
    }
}

void MarkdownHtmlWriter::closeList(std::string& out) {
    if (!openList_.empty()) {
        appendTag(out, openList_, true);
        out += '\n';
        openList_.clear();
    }
}

void MarkdownHtmlWriter::addLine(std::string_view rawLine, std::string& out) {
    if (!rawLine.empty() && rawLine.back() == '\r') {
        rawLine.remove_suffix(1);
    }
    const std::string escaped = escapeHtml(rawLine);
    const std::string_view line = escaped;
    if (trimSpaces(line).substr(0, 3) == "```") {
        closeParagraph(out);
        closeList(out);
        out += inCode_ ? "</code></pre>\n" : "<pre><code>";
        inCode_ = !inCode_;
        return;
    }
    if (inCode_) {
        out.append(line);
        out += "\n";
        return;
    }
    if (trimSpaces(line).empty()) {
        closeParagraph(out);
        closeList(out);
        return;
    }
    if (const int level = headingLevel(line)) {
        closeParagraph(out);
        closeList(out);
        const char tag[3] = {'h', static_cast<char>('0' + level), '\0'};
        appendTag(out, tag, false);
        out += renderInline(trimSpaces(line.substr(level + 1)));
        appendTag(out, tag, true);
        out += '\n';
        return;
    }
    bool ordered = false;
    const std::size_t itemStart = listItemStart(line, ordered);
    if (itemStart != std::string_view::npos) {
        closeParagraph(out);
        const std::string tag = ordered ? "ol" : "ul";
        if (openList_ != tag) {
            closeList(out);
            appendTag(out, tag, false);
            out += '\n';
            openList_ = tag;
        }
        out += "<li>" + renderInline(trimSpaces(line.substr(itemStart))) + "</li>\n";
        return;
    }
    closeList(out);
    if (!paragraph_.empty()) {
        paragraph_ += "\n";
    }
    paragraph_.append(trimSpaces(line));
}

void MarkdownHtmlWriter::finish(std::string& out) {
    closeParagraph(out);
    closeList(out);
    if (inCode_) {
        out += "</code></pre>\n";
        inCode_ = false;
    }
}

std::string markdownToSafeHtml(std::string_view markdown) {
    MarkdownHtmlWriter writer;
    std::string html;
    std::size_t start = 0;
    while (start <= markdown.size()) {
        std::size_t end = markdown.find('\n', start);
        if (end == std::string_view::npos) {
            end = markdown.size();
        }
        writer.addLine(markdown.substr(start, end - start), html);
        start = end + 1;
    }
    writer.finish(html);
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
           "</style>\n</head>\n<body>\n<main>\n<header>Shared with Zandel · " +
           escapeHtml(title) + "</header>\n<article>\n";
}

constexpr std::string_view kPageTail = "</article>\n</main>\n</body>\n</html>\n";

} // namespace

SharePageWriter::SharePageWriter(std::string title, std::string markdown)
    : title_(std::move(title)), markdown_(std::move(markdown)) {}

std::optional<std::string> SharePageWriter::next(std::size_t pieceBytes) {
    if (done_) {
        return std::nullopt;
    }
    std::string piece;
    if (!headSent_) {
        piece = pageHead(title_);
        headSent_ = true;
    }
    const std::string_view markdown = markdown_;
    while (piece.size() < pieceBytes && position_ <= markdown.size()) {
        std::size_t end = markdown.find('\n', position_);
        if (end == std::string_view::npos) {
            end = markdown.size();
        }
        writer_.addLine(markdown.substr(position_, end - position_), piece);
        position_ = end + 1;
    }
    if (position_ > markdown.size()) {
        writer_.finish(piece);
        piece += kPageTail;
        done_ = true;
    }
    return piece;
}

std::string sharePageHtml(std::string_view title, std::string_view markdown) {
    SharePageWriter writer{std::string(title), std::string(markdown)};
    std::string page;
    while (auto piece = writer.next(std::string::npos)) {
        page += *piece;
    }
    return page;
}

} // namespace zandel::service
