#pragma once
// TeX formulas in Markdown: `$…$` inline and `$$…$$` display. The Markdown rules
// must not touch a formula (`$a_1 * b_2$` holds no emphasis and `\{` stays as
// written), so a syntax extension takes each formula whole while the paragraph is
// parsed and the page shows it as readable TeX in a span of class "math".
#include <cmark-gfm-extension_api.h>

namespace zandel::service {

// The extension, made once and kept for the life of the process.
cmark_syntax_extension* mathSyntaxExtension();

// Called before each document's inline pass, on the thread that runs it.
void forgetFailedMathSearches();

} // namespace zandel::service
