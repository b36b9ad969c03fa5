#include "share/markdown_blocks.h"

#include "share/markdown_math.h"
#include "share/markdown_safety.h"

#include <cmark-gfm-core-extensions.h>

#include "core/text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zandel::service {

namespace {

// Raw HTML and unsafe links are handled by makeTreeSafe; the library's safe mode
// (its default) stays on as a second guard.
constexpr int kOptions = CMARK_OPT_DEFAULT | CMARK_OPT_VALIDATE_UTF8;

// Reference definitions given to every window are capped, so a document made of
// them cannot make each window large.
constexpr std::size_t kMostDefinitionBytes = 32 * 1024;

constexpr std::array<const char*, 4> kGfmExtensions = {"table", "strikethrough", "autolink",
                                                       "tasklist"};

// The end of the line that starts at `start` (after its line feed); lines end at
// "\n", "\r\n" or a lone "\r", as for the Markdown library.
std::size_t lineEnd(std::string_view text, std::size_t start) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
        return text.size();
    }
    return text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
}

// The offset where 1-based line `line` of `text` starts.
std::size_t lineStart(std::string_view text, int line) {
    std::size_t at = 0;
    for (int n = 1; n < line && at < text.size(); ++n) {
        at = lineEnd(text, at);
    }
    return at;
}

// Lines of the form "[label]: …" outside fenced code: possible reference definitions.
std::string referenceDefinitionLines(std::string_view markdown, int& lineCount) {
    std::string lines;
    lineCount = 0;
    std::string_view fence; // the open fence's marker, e.g. "```"
    for (std::size_t start = 0; start < markdown.size();) {
        const std::size_t end = lineEnd(markdown, start);
        std::string_view line = markdown.substr(start, end - start);
        start = end;
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string_view::npos || indent > 3) {
            continue;
        }
        const std::string_view text = line.substr(indent);
        if (text.starts_with("```") || text.starts_with("~~~")) {
            const std::size_t markerLength = text.find_first_not_of(text[0]);
            const std::string_view marker = text.substr(0, markerLength);
            if (fence.empty()) {
                fence = marker;
            } else if (marker[0] == fence[0] && marker.size() >= fence.size()) {
                fence = {};
            }
            continue;
        }
        if (!fence.empty() || !text.starts_with('[')) {
            continue;
        }
        const std::size_t close = text.find("]:");
        if (close == std::string_view::npos || close < 2 ||
            lines.size() + line.size() + 1 > kMostDefinitionBytes) {
            continue;
        }
        lines.append(line);
        if (lines.back() != '\n' && lines.back() != '\r') {
            lines += '\n';
        }
        ++lineCount;
    }
    return lines;
}

std::vector<cmark_node*> topLevelBlocks(cmark_node* document) {
    std::vector<cmark_node*> blocks;
    for (cmark_node* block = cmark_node_first_child(document); block != nullptr;
         block = cmark_node_next(block)) {
        blocks.push_back(block);
    }
    return blocks;
}

// How many leading blocks are complete: the blocks before the last one whose start
// line is known. A table split from the end of a paragraph carries the paragraph's
// start line and leaves the paragraph none, so a block only counts as a cut point
// when it starts after the known end of the block before it; 0 when there is none.
std::size_t completeBlocks(const std::vector<cmark_node*>& blocks) {
    for (std::size_t cut = blocks.size() == 0 ? 0 : blocks.size() - 1; cut >= 1; --cut) {
        const int start = cmark_node_get_start_line(blocks[cut]);
        const int previousEnd = cmark_node_get_end_line(blocks[cut - 1]);
        if (previousEnd > 0 && start > previousEnd) {
            return cut;
        }
    }
    return 0;
}

int countLines(std::string_view text) {
    int lines = 0;
    for (std::size_t at = 0; at < text.size(); at = lineEnd(text, at)) {
        ++lines;
    }
    return lines;
}

// True for a table's delimiter row, e.g. "|---|:--:|".
bool isDelimiterRow(std::string_view line) {
    return line.find('-') != std::string_view::npos &&
           line.find_first_not_of("|-: \t\r\n") == std::string_view::npos;
}

// True for a line that closes a fence of `length` times `fenceCharacter`.
bool isClosingFence(std::string_view line, char fenceCharacter, int length) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos || indent > 3) {
        return false;
    }
    line.remove_prefix(indent);
    const std::size_t run = std::min(line.find_first_not_of(fenceCharacter), line.size());
    return run >= static_cast<std::size_t>(length) &&
           trimSpaces(line.substr(run)).find_first_not_of("\r\n") == std::string_view::npos;
}

} // namespace

std::string MarkdownHtmlWriter::continuationHead(cmark_node* block, std::string_view text,
                                                 std::string_view nextLine,
                                                 int skippedLines) const {
    // Only a block that runs to the window's last line may go on after it.
    const int lastLine = cmark_node_get_end_line(block) - skippedLines;
    if (lastLine != countLines(text)) {
        return {};
    }
    int length = 0;
    int offset = 0;
    char fenceCharacter = 0;
    if (cmark_node_get_type(block) == CMARK_NODE_CODE_BLOCK &&
        cmark_node_get_fenced(block, &length, &offset, &fenceCharacter) != 0) {
        const std::size_t start = lineStart(text, lastLine);
        if (isClosingFence(text.substr(start, lineEnd(text, start) - start), fenceCharacter,
                           length)) {
            return {};
        }
        std::string fence(static_cast<std::size_t>(length), fenceCharacter);
        fence += cmark_node_get_fence_info(block);
        fence += '\n';
        return fence;
    }
    if (trimSpaces(nextLine).find_first_not_of("\r\n") == std::string_view::npos) {
        return {}; // a blank line ends a table
    }
    if (std::string_view(cmark_node_get_type_string(block)) != "table") {
        return {};
    }
    const int line = cmark_node_get_start_line(block) - skippedLines;
    if (line < 1) {
        return carried_; // the table went on from the window before
    }
    // The table may have begun inside a paragraph: its head is the line before the
    // first delimiter row.
    std::size_t previous = std::string_view::npos;
    for (std::size_t at = lineStart(text, line); at < text.size();) {
        const std::size_t next = lineEnd(text, at);
        if (previous != std::string_view::npos && isDelimiterRow(text.substr(at, next - at))) {
            std::string head(text.substr(previous, next - previous));
            if (head.back() != '\n' && head.back() != '\r') {
                head += '\n';
            }
            return head;
        }
        previous = at;
        at = next;
    }
    return {};
}

std::mutex& cmarkParseMutex() {
    static std::mutex mutex;
    return mutex;
}

MarkdownHtmlWriter::MarkdownHtmlWriter(std::string markdown, std::size_t windowBytes)
    : markdown_(std::move(markdown)), windowBytes_(windowBytes) {
    // A byte order mark is no text; cut here, it would not be at a window's start.
    if (markdown_.starts_with("\xEF\xBB\xBF")) {
        position_ = 3;
    }
}

CmarkNode MarkdownHtmlWriter::parse(std::string_view text) const {
    static std::once_flag registered;
    std::call_once(registered, cmark_gfm_core_extensions_ensure_registered);
    CmarkParser parser(cmark_parser_new(kOptions));
    for (const char* name : kGfmExtensions) {
        cmark_parser_attach_syntax_extension(parser.get(), cmark_find_syntax_extension(name));
    }
    cmark_parser_attach_syntax_extension(parser.get(), mathSyntaxExtension());
    cmark_parser_feed(parser.get(), definitions_.data(), definitions_.size());
    cmark_parser_feed(parser.get(), carried_.data(), carried_.size());
    cmark_parser_feed(parser.get(), text.data(), text.size());
    // Inline parsing, which changes the shared table of special characters, runs here.
    const std::lock_guard lock(cmarkParseMutex());
    forgetFailedMathSearches();
    return CmarkNode(cmark_parser_finish(parser.get()));
}

void MarkdownHtmlWriter::parseNextWindow() {
    if (!definitionsFound_) {
        definitions_ = referenceDefinitionLines(markdown_, definitionLines_);
        if (!definitions_.empty()) {
            definitions_ += '\n';
            ++definitionLines_;
        }
        definitionsFound_ = true;
    }
    const std::string_view rest = std::string_view(markdown_).substr(position_);
    for (std::size_t size = windowBytes_;; size *= 4) {
        const std::size_t end = size >= rest.size() ? rest.size() : lineEnd(rest, size);
        const std::string_view text = rest.substr(0, end);
        CmarkNode document = parse(text);
        std::vector<cmark_node*> blocks = topLevelBlocks(document.get());
        // What the definition lines themselves made (lines that were no definition).
        while (!blocks.empty() && cmark_node_get_start_line(blocks.front()) >= 1 &&
               cmark_node_get_start_line(blocks.front()) <= definitionLines_) {
            cmark_node_free(blocks.front());
            blocks.erase(blocks.begin());
        }
        std::size_t consumed = end;
        std::string carry;
        const int skippedLines = definitionLines_ + carriedLines_;
        if (end < rest.size() && size < kLongestWindowBytes) {
            // The last block may go on after the window: it is parsed again with what follows.
            const std::size_t cut = completeBlocks(blocks);
            if (cut == 0) {
                continue; // no block is known to be complete yet: a larger window
            }
            const int cutLine = cmark_node_get_start_line(blocks[cut]) - skippedLines;
            for (std::size_t i = cut; i < blocks.size(); ++i) {
                cmark_node_free(blocks[i]);
            }
            consumed = lineStart(text, cutLine);
        } else if (end < rest.size() && !blocks.empty()) {
            const std::string_view nextLine = rest.substr(end, lineEnd(rest, end) - end);
            carry = continuationHead(blocks.back(), text, nextLine, skippedLines);
        }
        carried_ = std::move(carry);
        carriedLines_ = countLines(carried_);
        makeTreeSafe(document.get());
        position_ += consumed;
        window_ = std::move(document);
        return;
    }
}

bool MarkdownHtmlWriter::appendNextBlock(std::string& out) {
    while (window_ == nullptr || cmark_node_first_child(window_.get()) == nullptr) {
        if (position_ >= markdown_.size()) {
            window_.reset();
            return false;
        }
        parseNextWindow();
    }
    cmark_node* block = cmark_node_first_child(window_.get());
    // Tables and task list items render through their own extension; the list of
    // extensions asked for here only serves HTML filters, which are not used.
    const CmarkText html(cmark_render_html(block, kOptions, nullptr));
    out += html.get();
    cmark_node_free(block);
    return true;
}

} // namespace zandel::service
