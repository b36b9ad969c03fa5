#include "share/markdown_html.h"

#include "core/text.h"

#include <vector>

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

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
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

std::string markdownToSafeHtml(std::string_view markdown) {
    const std::string escaped = escapeHtml(markdown);
    const std::vector<std::string_view> lines = splitLines(escaped);
    std::string html;
    std::string paragraph;
    std::string openList; // "ul", "ol" or empty
    bool inCode = false;

    auto closeParagraph = [&] {
        if (!paragraph.empty()) {
            html += "<p>" + renderInline(paragraph) + "</p>\n";
            paragraph.clear();
        }
    };
    auto closeList = [&] {
        if (!openList.empty()) {
            appendTag(html, openList, true);
            html += '\n';
            openList.clear();
        }
    };

    for (std::string_view line : lines) {
        if (trimSpaces(line).substr(0, 3) == "```") {
            closeParagraph();
            closeList();
            html += inCode ? "</code></pre>\n" : "<pre><code>";
            inCode = !inCode;
            continue;
        }
        if (inCode) {
            html.append(line);
            html += "\n";
            continue;
        }
        if (trimSpaces(line).empty()) {
            closeParagraph();
            closeList();
            continue;
        }
        if (const int level = headingLevel(line)) {
            closeParagraph();
            closeList();
            const char tag[3] = {'h', static_cast<char>('0' + level), '\0'};
            appendTag(html, tag, false);
            html += renderInline(trimSpaces(line.substr(level + 1)));
            appendTag(html, tag, true);
            html += '\n';
            continue;
        }
        bool ordered = false;
        const std::size_t itemStart = listItemStart(line, ordered);
        if (itemStart != std::string_view::npos) {
            closeParagraph();
            const std::string tag = ordered ? "ol" : "ul";
            if (openList != tag) {
                closeList();
                appendTag(html, tag, false);
                html += '\n';
                openList = tag;
            }
            html += "<li>" + renderInline(trimSpaces(line.substr(itemStart))) + "</li>\n";
            continue;
        }
        closeList();
        if (!paragraph.empty()) {
            paragraph += "\n";
        }
        paragraph.append(trimSpaces(line));
    }
    closeParagraph();
    closeList();
    if (inCode) {
        html += "</code></pre>\n";
    }
    return html;
}

std::string sharePageHtml(std::string_view title, std::string_view markdown) {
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
           escapeHtml(title) + "</header>\n<article>\n" + markdownToSafeHtml(markdown) +
           "</article>\n</main>\n</body>\n</html>\n";
}

} // namespace zandel::service
