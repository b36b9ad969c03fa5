#pragma once
// Turns a document's Markdown (GitHub flavour: tables, strikethrough, autolinks,
// task lists, fenced code) into safe HTML, one top-level block at a time.
//
// The Markdown library builds a tree of all it parses, about forty times the size
// of the text, so a long document is parsed in windows: a window's top-level
// blocks are final once a later block has started, so all but its last block are
// shown and the next window starts where that last block starts. Reference link
// definitions hold for the whole document, so their lines are found first and
// given to every window.
#include "share/cmark_handles.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zandel::service {

class MarkdownHtmlWriter {
public:
    static constexpr std::size_t kWindowBytes = 64 * 1024;
    // A single block longer than this (a huge table, list or code block) is cut at a
    // line end; a table goes on under its head row again, a fenced code block in a
    // fence of its own.
    static constexpr std::size_t kLongestWindowBytes = 1024 * 1024;

    explicit MarkdownHtmlWriter(std::string markdown, std::size_t windowBytes = kWindowBytes);

    // Appends the HTML of the next top-level block; false once all is written.
    bool appendNextBlock(std::string& out);

private:
    void parseNextWindow();
    CmarkNode parse(std::string_view text) const;
    // The lines that let a block cut at the window's end go on in the next window.
    std::string continuationHead(cmark_node* block, std::string_view text,
                                 std::string_view nextLine, int skippedLines) const;

    std::string markdown_;
    std::size_t windowBytes_;
    std::size_t position_ = 0; // where the Markdown not yet parsed starts
    bool definitionsFound_ = false;
    std::string definitions_; // reference definition lines, then a blank line
    int definitionLines_ = 0; // lines of definitions_
    std::string carried_;     // continuationHead() of the window before, parsed first
    int carriedLines_ = 0;
    CmarkNode window_; // the parsed blocks not yet written
};

} // namespace zandel::service
