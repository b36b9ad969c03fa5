#pragma once
// Owning handles for the Markdown library's C objects, and the one lock that
// finishing a parse takes: the library keeps its table of special inline
// characters in process-wide state that each inline pass changes, so two inline
// passes must not overlap.
#include <cmark-gfm.h>

#include <memory>
#include <mutex>

namespace zandel::service {

struct CmarkNodeFree {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
using CmarkNode = std::unique_ptr<cmark_node, CmarkNodeFree>;

struct CmarkParserFree {
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
using CmarkParser = std::unique_ptr<cmark_parser, CmarkParserFree>;

// Text the library allocated (rendered HTML).
struct CmarkTextFree {
    void operator()(char* text) const { cmark_get_default_mem_allocator()->free(text); }
};
using CmarkText = std::unique_ptr<char, CmarkTextFree>;

std::mutex& cmarkParseMutex();

} // namespace zandel::service
