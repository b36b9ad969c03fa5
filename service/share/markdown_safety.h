#pragma once
// Makes a parsed Markdown tree safe to show on a public page: raw HTML becomes
// text that the page shows as written, and a link or image whose address could
// run or embed content (javascript:, vbscript:, data:, file:) becomes its text.
#include <cmark-gfm.h>

#include <string_view>

namespace zandel::service {

// True for an address that must never become a live link.
bool isUnsafeAddress(std::string_view address);

void makeTreeSafe(cmark_node* root);

} // namespace zandel::service
