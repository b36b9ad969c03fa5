#include "share/markdown_safety.h"

#include "core/text.h"

#include <array>
#include <string>
#include <vector>

namespace zandel::service {

namespace {

cmark_node* textNode(const char* text) {
    cmark_node* node = cmark_node_new(CMARK_NODE_TEXT);
    cmark_node_set_literal(node, text);
    return node;
}

// Raw HTML, inline or as a block, becomes text with the same characters.
void replaceHtmlWithText(cmark_node* html) {
    const char* literal = cmark_node_get_literal(html);
    std::string text = literal != nullptr ? literal : "";
    cmark_node* replacement = nullptr;
    if (cmark_node_get_type(html) == CMARK_NODE_HTML_INLINE) {
        replacement = textNode(text.c_str());
    } else {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        replacement = cmark_node_new(CMARK_NODE_PARAGRAPH);
        cmark_node_append_child(replacement, textNode(text.c_str()));
    }
    cmark_node_replace(html, replacement);
    cmark_node_free(html);
}

// The link or image makes way for its content (the link text, the image's alt text).
void unwrap(cmark_node* node) {
    while (cmark_node* child = cmark_node_first_child(node)) {
        cmark_node_insert_before(node, child);
    }
    cmark_node_free(node);
}

} // namespace

bool isUnsafeAddress(std::string_view address) {
    // Browsers ignore leading spaces and control characters and tabs or line
    // feeds anywhere in an address, so the scheme is read the same way.
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos) {
        return false; // no scheme: a relative address or a fragment
    }
    std::string scheme;
    for (const char c : address.substr(0, colon)) {
        if (static_cast<unsigned char>(c) > 0x20) {
            scheme.push_back(c);
        }
    }
    scheme = asciiLower(scheme);
    constexpr std::array<std::string_view, 4> kUnsafeSchemes = {"javascript", "vbscript", "data",
                                                                "file"};
    for (const std::string_view unsafe : kUnsafeSchemes) {
        if (scheme == unsafe) {
            return true;
        }
    }
    return false;
}

void makeTreeSafe(cmark_node* root) {
    // Collected first: the tree must not change under the iterator.
    std::vector<cmark_node*> html;
    std::vector<cmark_node*> unsafeLinks;
    cmark_iter* iterator = cmark_iter_new(root);
    for (cmark_event_type event = cmark_iter_next(iterator); event != CMARK_EVENT_DONE;
         event = cmark_iter_next(iterator)) {
        if (event != CMARK_EVENT_ENTER) {
            continue;
        }
        cmark_node* node = cmark_iter_get_node(iterator);
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_HTML_INLINE) {
            html.push_back(node);
        } else if (type == CMARK_NODE_LINK || type == CMARK_NODE_IMAGE) {
            const char* url = cmark_node_get_url(node);
            if (url != nullptr && isUnsafeAddress(url)) {
                unsafeLinks.push_back(node);
            }
        }
    }
    cmark_iter_free(iterator);
    for (cmark_node* node : html) {
        replaceHtmlWithText(node);
    }
    // Inner links first, so that unwrapping an outer one never frees an inner one
    // still on the list.
    for (auto link = unsafeLinks.rbegin(); link != unsafeLinks.rend(); ++link) {
        unwrap(*link);
    }
}

} // namespace zandel::service
