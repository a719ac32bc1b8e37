// The newsletter page's escaping and the grid markup turned into HTML: what
// the reader's browser gets for each kind of cell, hostile texts included.

#include "bets/newsletter_page.h"

#include <gtest/gtest.h>

namespace velmar::bets {
namespace {

// escapeHtml turns the five characters that can end a text or an attribute value into references
// and removes the controls HTML forbids in text. Every other byte passes unchanged, multi-byte
// UTF-8 included.
TEST(NewsletterPage, EscapeHtml) {
    struct Case {
        std::string text;
        std::string html;
    };
    for (const Case& c : {
             // "\xc2\x80" and "\xc2\x9f" are the UTF-8 forms of U+0080 and U+009F, the two ends of
             // the C1 range. Both are dropped, while U+00A0, just past that range, is kept.
             Case{"", ""}, Case{"ディープインパクト", "ディープインパクト"},
             Case{"<b>&\"'", "&lt;b&gt;&amp;&quot;&#39;"},
             Case{"&amp;", "&amp;amp;"}, // a reference in the data is text too
             Case{"a\tb\nc", "a\tb\nc"},
             // Controls HTML forbids in text: C0 (but tab and line feed), DEL, C1.
             Case{std::string("a\0b", 3) + "\x01\x1f\r\x7f" + "c", "abc"},
             Case{"x\xc2\x80y\xc2\x9fz", "xyz"},
             Case{"\xc2\xa0\xc2\xa5", "\xc2\xa0\xc2\xa5"}, // U+00A0, U+00A5 stay
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(escapeHtml(c.text), c.html);
    }
}

// Only a few tags survive cellHtml: P with a left, center or right alignment (case-insensitive,
// quoted or bare), FONT with a "#RRGGBB" colour, B and BR inside a paragraph. A bad alignment or
// colour drops the tag but keeps its content, A keeps only its text, stray closers vanish and tags
// left open are closed. Every other tag, and an unknown reference such as &copy;, is escaped as
// text.
TEST(NewsletterPage, CellMarkupBecomesBalancedHtml) {
    struct Case {
        const char* name;
        std::string markup;
        std::string html;
    };
    for (const Case& c : {
             Case{"empty", "", ""},
             Case{"mark", "<P ALIGN=\"center\">◎</P>", "<p class=\"center\">◎</p>"},
             Case{"horse number", "<P ALIGN=\"right\">12</P>", "<p class=\"right\">12</p>"},
             Case{"empty paragraph", "<P ALIGN=\"center\"></P>", ""},
             Case{"left, lower case, bare value", "<p align=left>x</p>", "<p class=\"left\">x</p>"},
             Case{"unknown alignment", "<P ALIGN=\"justify\">x</P>", "x"},
             Case{"running style", "<font color=\"#FF3333\">逃げ</font>・延長",
                  "<span style=\"color:#FF3333\">逃げ</span>・延長"},
             Case{"bold red index with a second line",
                  "<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>85</B></FONT><BR>(55.3)</P>",
                  "<p class=\"center\"><span style=\"color:#FF0000\"><b>85</b></span><br>(55.3)"
                  "</p>"},
             Case{"closing tag without its opening", "<P ALIGN=\"center\">42</FONT><BR>(-)</P>",
                  "<p class=\"center\">42<br>(-)</p>"},
             Case{"tags left open", "<B><FONT COLOR=\"#006699\">7",
                  "<span style=\"color:#006699\"><b>7</b></span>"},
             Case{"colour that is no colour", "<FONT COLOR=\"red;background:url(x)\">a</FONT>b",
                  "ab"},
             Case{"unusable colour inside a good one",
                  "<FONT COLOR=\"#0000FF\">a<FONT COLOR=\"x\">b</FONT>c</FONT>d",
                  "<span style=\"color:#0000FF\">abc</span>d"},
             Case{"link inside the program", "<A HREF=\"3\">ウマ</A>", "ウマ"},
             Case{"other tags are text", "<script>alert(1)</script>",
                  "&lt;script&gt;alert(1)&lt;/script&gt;"},
             Case{"attribute break-out", "<P ALIGN=\"center\" onclick=\"x\">a\"b</P>",
                  "<p class=\"center\">a&quot;b</p>"},
             Case{"no closing bracket", "a<B", "a&lt;B"},
             Case{"the grid's references", "R&amp;D &lt;1&gt; &quot;q&quot;&nbsp;x &copy;",
                  "R&amp;D &lt;1&gt; &quot;q&quot; x &amp;copy;"},
         }) {
        SCOPED_TRACE(c.name);
        // With false the text is read as markup; the two empty colours keep any style out of the
        // result.
        EXPECT_EQ(cellHtml(NewsletterCell{c.markup, false, {}, {}}), c.html);
    }
}

TEST(NewsletterPage, DataCellsAreTextWhateverTheyHold) {
    for (const std::string text :
         {"<b>&\"ウマ", "</td></tr><tr><td>", "<P ALIGN=\"center\">1</P>"}) {
        SCOPED_TRACE(text);
        // A data cell must equal plain escaping, so even tags that markup cells keep, and text
        // that would close the table row, stay visible text.
        EXPECT_EQ(cellHtml(NewsletterCell{text, true, {}, {}}), escapeHtml(text));
    }
}

// Texts of the page that come from the data cannot leave their element;
// colours outside "#RRGGBB" never reach a style attribute.
TEST(NewsletterPage, PageTextsAreEscaped) {
    // Every text field holds markup characters, so the scans below can show that none reaches the
    // page unescaped.
    NewsletterPage page;
    page.dateText = "2026/12/13(日)<i>";
    NewsletterRace race;
    race.label = "a1";
    race.tocText = "中山1R <x>";
    race.title1 = "5回中山8日目1R　\"1\"";
    race.title2 = "<br>";
    race.pattern = "本命";
    race.headers.fill("H&");
    auto& row = race.rows.emplace_back();
    // A cell's colours are background, then text; with both valid, both go into the td's style in
    // that order.
    row[1] = NewsletterCell{"<P ALIGN=\"center\">3</P>", false, "#FF0000", "#FFFFFF"};
    // The expected html shows that a "#000000" text colour is left out of the style while the
    // background stays.
    row[6] = NewsletterCell{"", false, "#DDDDDD", "#000000"};
    // Neither colour is "#RRGGBB", so this cell's td gets no style at all: the expected
    // "<td></td>" follows cell 6 directly.
    row[7] = NewsletterCell{"", false, "#DDD;x:y", "#FFFFFF\"><b"};
    race.betLines = {"[馬連] 計5点", " 1- 3  <b>"};
    page.venues.push_back(NewsletterVenue{"中山&", {race}});
    const std::string html = newsletterPageHtml(page);
    // Each fragment would be a data text left raw: "H&<" an unescaped header, "中山&<" an unescaped
    // venue name, "x:y" a colour that reached a style.
    for (const char* unwanted : {"<i>", "<x>", "\"1\"", "<br>", "H&<", "中山&<", "<b>", "x:y"}) {
        EXPECT_EQ(html.find(unwanted), std::string::npos) << unwanted;
    }
    // The title joins the escaped date and first venue name with ideographic spaces; bet lines
    // share one pre, joined by a line feed and escaped.
    for (const char* wanted : {"<title>2026/12/13(日)&lt;i&gt;　中山&amp;　予想</title>",
                               "中山1R &lt;x&gt;</a>", "<th>H&amp;</th>",
                               "<td style=\"background-color:#FF0000;color:#FFFFFF;\">"
                               "<p class=\"center\">3</p></td>",
                               "<td style=\"background-color:#DDDDDD;\"></td><td></td>",
                               "<pre class=\"tickets\">[馬連] 計5点\n 1- 3  &lt;b&gt;</pre>"}) {
        EXPECT_NE(html.find(wanted), std::string::npos) << wanted;
    }
}

} // namespace
} // namespace velmar::bets
