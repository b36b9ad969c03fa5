#include "share/markdown_math.h"

#include <cmark-gfm.h>

#include <memory>
#include <string>
#include <string_view>

namespace zandel::service {

namespace {

// A search for a closing `$` (or `$$`) that fails from one offset fails from every
// later offset up to where it stopped, so the failure is remembered for the block
// being parsed: without this a paragraph of many lone dollars takes time quadratic
// in its length. Reset before each document's inline pass (blocks are all alive
// during one pass, so a block's address names it).
struct FailedSearches {
    const cmark_node* block = nullptr;
    int inlineFrom = -1; // no closing `$` in [inlineFrom, inlineUntil)
    int inlineUntil = -1;
    int displayFrom = -1; // no closing `$$` in [displayFrom, displayUntil)
    int displayUntil = -1;
};
thread_local FailedSearches failedSearches;

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The offset of the `$$` that closes display math opened at `start` (just after
// the opening `$$`), or -1. The inline parser answers 0 past the end of the text.
int displayMathEnd(cmark_inline_parser* parser, int start) {
    if (start >= failedSearches.displayFrom && start < failedSearches.displayUntil) {
        return -1;
    }
    int at = start;
    for (; cmark_inline_parser_peek_at(parser, at) != 0; ++at) {
        if (cmark_inline_parser_peek_at(parser, at) == '\\') {
            ++at; // `\$` inside a formula is a TeX dollar sign
        } else if (cmark_inline_parser_peek_at(parser, at) == '$' &&
                   cmark_inline_parser_peek_at(parser, at + 1) == '$') {
            return at;
        }
    }
    failedSearches.displayFrom = start;
    failedSearches.displayUntil = at;
    return -1;
}

// The offset of the `$` that closes inline math opened just before `start`, or -1.
// As in common TeX-in-Markdown use, the opening `$` is followed by a non-space, the
// closing one follows a non-space and is not followed by a digit, so "$5 and $10"
// stays plain text; nor does a formula run into a code span.
int inlineMathEnd(cmark_inline_parser* parser, int start) {
    if (isSpace(cmark_inline_parser_peek_at(parser, start)) ||
        cmark_inline_parser_peek_at(parser, start) == '$') {
        return -1;
    }
    if (start >= failedSearches.inlineFrom && start < failedSearches.inlineUntil) {
        return -1;
    }
    int at = start;
    for (; cmark_inline_parser_peek_at(parser, at) != 0; ++at) {
        const unsigned char c = cmark_inline_parser_peek_at(parser, at);
        if (c == '\\') {
            ++at;
        } else if (c == '`') {
            break;
        } else if (c == '$' && !isSpace(cmark_inline_parser_peek_at(parser, at - 1))) {
            const unsigned char after = cmark_inline_parser_peek_at(parser, at + 1);
            if (after < '0' || after > '9') {
                return at;
            }
        }
    }
    failedSearches.inlineFrom = start;
    failedSearches.inlineUntil = at;
    return -1;
}

cmark_node* textNode(const std::string& text) {
    cmark_node* node = cmark_node_new(CMARK_NODE_TEXT);
    cmark_node_set_literal(node, text.c_str());
    return node;
}

// The formula's source from `from` to `to` (delimiters included), as plain text.
std::string sourceText(cmark_inline_parser* parser, int from, int to) {
    std::string text;
    text.reserve(static_cast<std::size_t>(to - from));
    for (int at = from; at < to; ++at) {
        text.push_back(static_cast<char>(cmark_inline_parser_peek_at(parser, at)));
    }
    return text;
}

// Called by the library at each `$` of a paragraph, heading or table cell; answers
// the node that replaces the formula, or null to leave the `$` as text. Only C
// calls and no exceptions here: this runs inside the library.
cmark_node* matchMath(cmark_syntax_extension*, cmark_parser*, cmark_node* parent,
                      unsigned char character, cmark_inline_parser* parser) noexcept {
    if (character != '$') {
        return nullptr;
    }
    if (failedSearches.block != parent) {
        failedSearches = FailedSearches{parent};
    }
    const int start = cmark_inline_parser_get_offset(parser);
    const bool display = cmark_inline_parser_peek_at(parser, start + 1) == '$';
    const int end = display ? displayMathEnd(parser, start + 2) : inlineMathEnd(parser, start + 1);
    if (end < 0) {
        if (display) {
            // An unclosed `$$` is text as a whole, not the start of inline math.
            cmark_inline_parser_set_offset(parser, start + 2);
            return textNode("$$");
        }
        return nullptr;
    }
    const int after = end + (display ? 2 : 1);
    const std::string formula = sourceText(parser, start, after);
    cmark_node* math = nullptr;
    if (std::string_view(cmark_node_get_type_string(parent)) == "table_cell") {
        // A table cell takes only a fixed set of inline kinds: there the formula is code.
        math = cmark_node_new(CMARK_NODE_CODE);
        cmark_node_set_literal(math, formula.c_str());
    } else {
        math = cmark_node_new(CMARK_NODE_CUSTOM_INLINE);
        cmark_node_set_on_enter(math, display ? "<span class=\"math display\">"
                                              : "<span class=\"math\">");
        cmark_node_set_on_exit(math, "</span>");
        cmark_node_append_child(math, textNode(formula));
    }
    cmark_inline_parser_set_offset(parser, after);
    return math;
}

struct ExtensionFree {
    void operator()(cmark_syntax_extension* extension) const {
        cmark_syntax_extension_free(cmark_get_default_mem_allocator(), extension);
    }
};

std::unique_ptr<cmark_syntax_extension, ExtensionFree> makeMathExtension() {
    std::unique_ptr<cmark_syntax_extension, ExtensionFree> extension(
        cmark_syntax_extension_new("zandel-math"));
    cmark_syntax_extension_set_match_inline_func(extension.get(), matchMath);
    cmark_mem* memory = cmark_get_default_mem_allocator();
    // The list stores the character itself in place of a pointer.
    cmark_llist* characters = cmark_llist_append(memory, nullptr, reinterpret_cast<void*>('$'));
    cmark_syntax_extension_set_special_inline_chars(extension.get(), characters);
    return extension;
}

} // namespace

void forgetFailedMathSearches() {
    failedSearches = FailedSearches{};
}

cmark_syntax_extension* mathSyntaxExtension() {
    static const auto extension = makeMathExtension();
    return extension.get();
}

} // namespace zandel::service
