// The share page's Markdown: GitHub Flavored forms, what must never become live
// HTML, formulas kept as written, and a long document made piece by piece.
#include "service_fixture.h"
#include "share/markdown_html.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace zandel::service::testing {
namespace {

// One input with text that must and must not turn up in its HTML. The checks are plain substring
// searches, so a short entry such as "<b" in `absent` also rules out every longer tag that starts
// with it.
struct MarkdownCase {
    const char* name;
    std::string markdown;
    std::vector<std::string> present; // each must appear in the HTML
    std::vector<std::string> absent;  // none may appear
};

TEST(SharePageMarkdown, RendersGithubFormsSafelyAndKeepsFormulas) {
    // The absent lists show that source marks were consumed, not just that the right tags
    // appeared: a table that still prints "|---" fails even if it also has cells. The link case
    // tries the javascript scheme in mixed case, with a character reference, in angle brackets and
    // through a reference definition. The labels must survive as plain text while no href or src
    // is left. The price case is the counterpart to the formula cases: "$5 and $10" must not be
    // paired into a formula.
    const std::vector<MarkdownCase> cases = {
        {"table with header cells",
         "| Name | Count |\n|------|------:|\n| a<b> | 1 |\n| $x_1*y_2*z$ | 2 |\n",
         {"<table>", "<th>Name</th>", "<th align=\"right\">Count</th>", "<td>a&lt;b&gt;</td>",
          "<td align=\"right\">1</td>"},
         {"| Name", "|---"}},
        {"strikethrough", "Was ~~wrong~~ right.", {"<del>wrong</del>"}, {"~~"}},
        {"bare address becomes a link",
         "See https://example.com/a?b=1 now.",
         {"<a href=\"https://example.com/a?b=1\">https://example.com/a?b=1</a>"},
         {}},
        {"ordinary link",
         "[docs](https://example.com)",
         {"<a href=\"https://example.com\">docs</a>"},
         {}},
        {"task list",
         "- [x] done\n- [ ] open\n",
         {"<input type=\"checkbox\" checked=\"\" disabled=\"\" /> done",
          "<input type=\"checkbox\" disabled=\"\" /> open"},
         {"[x]", "[ ]"}},
        {"fence holding a shorter fence",
         "````\n```\n<b>inside</b>\n```\n````\nafter",
         {"<pre><code>```\n&lt;b&gt;inside&lt;/b&gt;\n```\n</code></pre>", "<p>after</p>"},
         {"<b>"}},
        {"script block shown as text",
         "<script>alert(1)</script>\n\nnext",
         {"&lt;script&gt;alert(1)&lt;/script&gt;"},
         {"<script", "raw HTML omitted"}},
        {"inline HTML shown as text",
         "a <b onclick=\"x()\">b</b> <!-- c -->",
         {"a &lt;b onclick=&quot;x()&quot;&gt;b&lt;/b&gt; &lt;!-- c --&gt;"},
         {"<b", "<!--"}},
        {"script and data addresses never become links",
         "[a](javascript:alert(1)) [b](JaVaScRiPt:alert(1)) [c](&#106;avascript:alert(1)) "
         "[d](vbscript:msgbox(1)) [e](data:text/html;base64,PHNjcmlwdD4=) "
         "![f](data:image/png;base64,AAAA) <javascript:alert(2)> [g][bad]\n\n"
         "[bad]: javascript:alert(3)",
         {"<p>a b c d e f javascript:alert(2) g</p>"},
         {"href", "src=", "<a", "<img"}},
        {"inline formula untouched by emphasis and escapes",
         "Then $a_1 * b_2$ and $x*y*z$ and $\\{x\\}$.",
         {"<span class=\"math\">$a_1 * b_2$</span>", "<span class=\"math\">$x*y*z$</span>",
          "<span class=\"math\">$\\{x\\}$</span>"},
         {"<em>"}},
        {"display formula over lines",
         "$$\n\\sum_{i=1}^{n} x_i * y_i\n$$",
         {"<span class=\"math display\">$$\n\\sum_{i=1}^{n} x_i * y_i\n$$</span>"},
         {"<em>"}},
        {"prices are no formula",
         "It costs $5 and $10, or `$x$` in code.",
         {"It costs $5 and $10, or <code>$x$</code> in code."},
         {"math"}},
    };
    // EXPECT lets the remaining cases run after a failure, and the name and full HTML in the
    // message tell which one broke.
    for (const MarkdownCase& c : cases) {
        const std::string html = markdownToSafeHtml(c.markdown);
        for (const std::string& wanted : c.present) {
            EXPECT_NE(html.find(wanted), std::string::npos)
                << c.name << ": missing " << wanted << "\n"
                << html;
        }
        for (const std::string& unwanted : c.absent) {
            EXPECT_EQ(html.find(unwanted), std::string::npos)
                << c.name << ": holds " << unwanted << "\n"
                << html;
        }
    }
}

// Blocks whose end only shows later (loose lists, fences with blank lines, a table
// split from a paragraph) and reference definitions at the very end.
constexpr const char* kMixedDocument =
    "# Title\n\npara\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"
    "- loose one\n\n- loose two\n  continued\n\n  more\n"
    "1. other\n\n> quote\nlazy line\n\n```\ncode\n\nblank\n```\n\n"
    "    indented\n\n    more indented\n\n<div>\nhtml\n\n</div>\n\n"
    "Setext\n======\n\n[r][ref] and [s][] and *emph\nover lines*\n\n"
    "term $$\na_1\n$$ done\n\n[ref]: https://ref.example \"T\"\n"
    "[s]: /relative\n";

// Takes the output of one unlimited window as the reference and demands the same bytes from tiny
// windows. The blocks are longer than 1 or 7 bytes, so the writer has to read past such a window
// before it can tell where a block ends.
TEST(SharePageMarkdown, DocumentParsedInWindowsReadsAsParsedWhole) {
    std::string whole;
    MarkdownHtmlWriter wholeWriter(kMixedDocument, std::numeric_limits<std::size_t>::max());
    // Each call appends to the string and the result says whether to go on, so the loop needs no
    // body.
    while (wholeWriter.appendNextBlock(whole)) {
    }
    // The reference itself is checked first, or the comparison below could pass with the same
    // mistake on both sides. The table follows its paragraph without a blank line, and the links
    // use definitions that stand at the very end of the document.
    EXPECT_NE(whole.find("<p>para</p>\n<table>"), std::string::npos) << whole;
    EXPECT_NE(whole.find("<a href=\"https://ref.example\" title=\"T\">r</a> and "
                         "<a href=\"/relative\">s</a>"),
              std::string::npos)
        << whole;
    for (const std::size_t windowBytes : {std::size_t{1}, std::size_t{7}, std::size_t{60}}) {
        MarkdownHtmlWriter writer(kMixedDocument, windowBytes);
        std::string html;
        while (writer.appendNextBlock(html)) {
        }
        EXPECT_EQ(html, whole) << "window of " << windowBytes << " bytes";
    }
}

// Moves on by one character after a hit, so overlapping hits count too: "aa" is found twice in
// "aaa". The row texts counted below cannot overlap themselves, so for them this is the plain
// number of rows.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A block longer than the longest window is cut; what follows the cut must still be
// the same kind of block, and nothing may be lost or doubled.
TEST(SharePageMarkdown, BlocksLongerThanAWindowGoOnAfterTheCut) {
    // A code row is 16 bytes and a table row 18, so both blocks come to at least about one and a
    // half of the longest window and have to be cut. With a window of 1600 bytes this would give
    // 150 rows, 2400 bytes of code and 2700 of table. Changing the row texts means changing the
    // 16.
    const std::size_t rows = MarkdownHtmlWriter::kLongestWindowBytes * 3 / 2 / 16;
    std::string table = "| key | value |\n|-----|------:|\n";
    std::string code = "```c\n";
    for (std::size_t i = 0; i < rows; ++i) {
        table += "| k *x* | $v_1$ |\n";
        code += "# not a heading\n";
    }
    code += "```\n";
    struct LongBlock {
        const char* name;
        std::string markdown;
        std::string head;    // starts each part of the block
        std::string unit;    // appears once per source row
        std::string foreign; // shows that a row left its block
    };
    // A table row that fell out of its table would show its pipes as text, and a code line outside
    // the fence would become a heading. That is what the last entry of each block looks for.
    const std::vector<LongBlock> blocks = {
        {"table", table, "<th>key</th>",
         "<td>k <em>x</em></td>\n<td align=\"right\"><code>$v_1$</code></td>", "|"},
        {"fenced code", code, "<pre><code class=\"language-c\">", "# not a heading\n", "<h1>"},
    };
    for (const LongBlock& block : blocks) {
        // The closing paragraph shows that the end of the block is still recognised after a cut. A
        // fence reopened wrongly would swallow it as code.
        const std::string html = markdownToSafeHtml(block.markdown + "\nafter *this*\n");
        // Equality catches both a row lost at the cut and one written twice.
        EXPECT_EQ(occurrences(html, block.unit), rows) << block.name;
        EXPECT_EQ(html.find(block.foreign), std::string::npos) << block.name;
        // The opening markup is repeated for each part, so two or more prove that a cut took
        // place. Without this check the test could pass without ever reaching the case it is for.
        EXPECT_GE(occurrences(html, block.head), 2u) << block.name << " was not cut";
        EXPECT_TRUE(html.ends_with("<p>after <em>this</em></p>\n")) << block.name;
    }
}

TEST(SharePageMarkdown, LargeDocumentIsMadeInBoundedPieces) {
    std::string markdown;
    // Repeats a small section with a heading, a table and inline markup until the source reaches 1
    // MiB, many times the piece size asked for below.
    while (markdown.size() < 1024 * 1024) {
        markdown +=
            "## Part\n\n| k | v |\n|---|---|\n| a | $x_1$ |\n\nSome ~~old~~ text & <b>.\n\n";
    }
    constexpr std::size_t kPieceBytes = 64 * 1024;
    SharePageWriter writer("Big", markdown);
    std::string joined;
    std::size_t pieces = 0;
    std::size_t largest = 0;
    // The loop ends when next() returns no value; the test is on the optional, not on whether the
    // piece is empty.
    while (auto piece = writer.next(kPieceBytes)) {
        joined += *piece;
        largest = std::max(largest, piece->size());
        ++pieces;
    }
    // If pieces stay under twice the requested size, there must be more of them than the total
    // divided by that bound: 2 MiB of HTML needs more than 16 pieces of under 128 KiB.
    EXPECT_GT(pieces, joined.size() / (2 * kPieceBytes)) << "pieces are too few";
    // A piece may run past the requested size, but has to stay below double.
    EXPECT_LT(largest, 2 * kPieceBytes);
    EXPECT_EQ(joined, sharePageHtml("Big", markdown));
    EXPECT_NE(joined.rfind("<td><code>$x_1$</code></td>"), std::string::npos);
}

using SharePageRoute = ServiceFixture;

// Goes the whole way through the API: an account shares a document, then the page is fetched
// without any account header, as a visitor would open it.
TEST_F(SharePageRoute, PageShowsTablesUnderItsPolicyAndEscapedTitle) {
    const std::string account = createAccount("ann@example.com");
    const Answer shared =
        call("POST", "/api/create_document_share_id",
             {{"account-id", account}, {"Content-Type", "application/json"}},
             nlohmann::json({{"title", "Plan <b>"},
                             {"content", "| a |\n|---|\n| 1 |\n\n[x](javascript:alert(1))"}})
                 .dump());
    // ASSERT stops here on failure, because the next step builds its path from the identifier in
    // this answer.
    ASSERT_EQ(shared.status, 200u);
    const Answer page =
        call("GET", "/zandel/share_doc/" + shared.json()["DocumentShareID"].get<std::string>());
    EXPECT_EQ(page.status, 200u);
    // Compared as a whole, so adding, dropping or reordering a directive fails the test. Inline
    // styles are the one thing allowed, and the page needs them for the table rules checked below.
    EXPECT_EQ(page.header("content-security-policy"),
              "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action "
              "'none'; frame-ancestors 'none'");
    EXPECT_NE(page.body.find("<title>Plan &lt;b&gt; · Zandel</title>"), std::string::npos);
    EXPECT_NE(page.body.find("<th>a</th>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("th,td{"), std::string::npos) << "no table styles";
    // The javascript link must be reduced to its label on the finished page too, not only in the
    // Markdown conversion.
    EXPECT_NE(page.body.find("<p>x</p>"), std::string::npos) << page.body;
}

} // namespace
} // namespace zandel::service::testing
