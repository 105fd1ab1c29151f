/*
 * Checks the HTML sanitizer from outside. A table of single inputs must each give an exact
 * serialised output, and further tests probe the plain-text form, the nesting and size bounds, and
 * the picture budgets. Each case builds a fresh HtmlSanitizer, sometimes with changed
 * SanitizerLimits, and calls sanitize with or without the base address kBase. It then inspects the
 * html, text and cut fields of the returned SanitizedHtml. nestingOf measures how deep the
 * output's elements go, and repeated builds oversized input.
 */
#include "feeds/HtmlSanitizer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

using namespace tidewell;

namespace {

const QUrl kBase(QStringLiteral("https://news.example.invalid/2024/item.html"));

// The deepest element nesting of serialised output, which is well formed.
int nestingOf(const QString& html) {
  // Group 1 is an optional closing slash and group 2 the tag name; only lowercase names match.
  static const QRegularExpression tag(QStringLiteral("<(/?)([a-z0-9]+)[^>]*>"));
  int depth = 0;
  int deepest = 0;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QString name = m.captured(2);
    // br, img and hr have no closing tag in the output, so counting them as openings would leave
    // depth above zero and trip the balance check below.
    if (name == QLatin1String("br") || name == QLatin1String("img") || name == QLatin1String("hr")) continue;
    // An opening tag adds one and a closing tag takes one: "<p><b></b></p>" climbs to 2 and ends
    // at 0.
    depth += m.captured(1).isEmpty() ? 1 : -1;
    deepest = std::max(deepest, depth);
  }
  // An unbalanced page fails the test, but the deepest depth seen is still returned for the
  // caller's own check.
  EXPECT_EQ(depth, 0) << "unbalanced output";
  return deepest;
}

QString repeated(const QString& piece, int times) {
  QString out;
  // Reserving once matters because some callers repeat a piece hundreds of thousands or millions
  // of times.
  out.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// One row of the allow-list table: name becomes the test name, input is read as UTF-8, and
// expected is the exact html output.
struct Case {
  const char* name;
  const char* input;
  const char* expected;
};

// What the allow-list keeps and what it takes away, one input each.
const Case kCases[] = {
    {"plain markup stays", "<p>Hello <b>bold</b> <a href=\"https://x.invalid/a\">link</a></p>",
     "<p>Hello <b>bold</b> <a href=\"https://x.invalid/a\">link</a></p>"},
    {"script and its text go", "<p>a</p><script>document.title='PWNED'</script><p>b</p>", "<p>a</p><p>b</p>"},
    {"style elements go", "<style>body{background:url(http://t.invalid/x)}</style><p>a</p>", "<p>a</p>"},
    {"event handlers and styles go", "<img src=\"https://x.invalid/p.png\" onerror=\"alert(1)\" style=\"x\" alt=\"p\">",
     "<img src=\"https://x.invalid/p.png\" alt=\"p\">"},
    {"javascript links lose their address", "<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
    {"local pictures go, their alt stays", "<img src=\"file:///dev/zero\" alt=\"zero\"><img src=\"/dev/zero\">",
     "zero<img src=\"https://news.example.invalid/dev/zero\">"},
    {"relative links resolve against the item", "<a href=\"../more\">m</a>",
     "<a href=\"https://news.example.invalid/more\">m</a>"},
    {"fragments stay", "<a href=\"#note\">n</a>", "<a href=\"#note\">n</a>"},
    {"mailto keeps only the address", "<a href=\"mailto:a@x.invalid?attach=/etc/passwd&body=hi\">m</a>",
     "<a href=\"mailto:a@x.invalid\">m</a>"},
    {"inline pictures of image types stay",
     "<img "
     "src=\"data:image/"
     "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\">",
     "<img "
     "src=\"data:image/"
     "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\">"},
    {"inline pictures that do not decode are their text", "<img alt=\"x\" src=\"data:image/png;base64,iVBORw0KGgo=\">",
     "[x]"},
    {"inline documents go", "<img src=\"data:text/html,<script>x</script>\">", ""},
    {"frames, forms and objects go with their text",
     "<iframe src=\"https://x.invalid\">f</iframe><form><input value=v><textarea>t</textarea></form><object>o</object>",
     ""},
    {"table backgrounds and attributes go",
     "<table background=\"http://t.invalid/bg\" width=9999><tr><td "
     "colspan=2 bgcolor=red>c</td></tr></table>",
     "<table><tbody><tr><td colspan=\"2\">c</td></tr></tbody></table>"},
    {"unknown elements give up their tag", "<font color=red><center>t</center></font><blink>k</blink>", "tk"},
    {"svg goes whole", "<svg><script>x</script><text>s</text></svg>after", "after"},
    {"attribute values are escaped", "<img src=\"https://x.invalid/a.png\" alt='\"><script>x</script>'>",
     "<img src=\"https://x.invalid/a.png\" alt=\"&quot;&gt;&lt;script&gt;x&lt;/script&gt;\">"},
    {"text is escaped", "a &lt;b&gt; &amp; c", "a &lt;b&gt; &amp; c"},
    {"comments go", "a<!-- <img src=x> -->b", "ab"},
};

}  // namespace

class SanitizerCases : public ::testing::TestWithParam<Case> {};

TEST_P(SanitizerCases, KeepsOnlyTheAllowList) {
  // Every table case passes kBase, so relative addresses in the inputs resolve instead of being
  // dropped.
  const SanitizedHtml out = HtmlSanitizer().sanitize(QString::fromUtf8(GetParam().input), kBase);
  EXPECT_EQ(out.html.toStdString(), GetParam().expected);
  // No table input reaches a limit, so cut must stay false.
  EXPECT_FALSE(out.cut);
}

INSTANTIATE_TEST_SUITE_P(AllowList, SanitizerCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Test names may hold only letters, digits and underscores, so every
                           // other character becomes '_': "script and its text go" becomes
                           // "script_and_its_text_go".
                           std::string name = info.param.name;
                           for (char& c : name) {
                             // The cast keeps std::isalnum defined for bytes above 127, which a
                             // plain char could pass as negative.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(HtmlSanitizer, WithoutABaseRelativeAddressesGo) {
  const SanitizedHtml out =
      HtmlSanitizer().sanitize(QStringLiteral("<a href=\"/etc/passwd\">p</a><img src=\"/dev/zero\" alt=\"z\">"));
  // With no base, the link keeps its text but loses its href, and the picture is replaced by its
  // alt text without brackets.
  EXPECT_EQ(out.html.toStdString(), "<a>p</a>z");
}

TEST(HtmlSanitizer, TextFormPutsBlocksOnTheirOwnLines) {
  const SanitizedHtml out = HtmlSanitizer().sanitize(
      QStringLiteral("<h1>Title</h1>\n  <p>one   two</p><ul><li>a</li><li>b</li></ul>x<br>y<script>z</script>"));
  // Headings, paragraphs, list items and br each end a line, runs of whitespace collapse to one
  // space, and the script's text is absent.
  EXPECT_EQ(out.text.toStdString(), "Title\none two\na\nb\nx\ny");
}

// The bounds that keep the parser and the renderer in proportion to the page.
TEST(HtmlSanitizer, DeepNestingIsFlattenedAndItsTextKept) {
  struct Deep {
    QString open;
    QString close;
    int times;
  };
  // Deep closed divs, unclosed b tags, nested tables, self-closing divs that HTML parsing treats
  // as openings, and spans mixed with stray closing p tags.
  const Deep inputs[] = {{QStringLiteral("<div>"), QStringLiteral("</div>"), 10000},
                         {QStringLiteral("<b>"), QString(), 100000},
                         {QStringLiteral("<table><tr><td>"), QStringLiteral("</td></tr></table>"), 22},
                         {QStringLiteral("<div/>"), QString(), 20000},
                         {QStringLiteral("<span></p>"), QString(), 20000}};
  for (const Deep& deep : inputs) {
    SCOPED_TRACE(deep.open.toStdString());
    // "core" sits at the deepest point, so finding it in the output shows that flattening kept the
    // text.
    const QString input = repeated(deep.open, deep.times) + QStringLiteral("core") + repeated(deep.close, deep.times);
    const SanitizedHtml out = HtmlSanitizer().sanitize(input);
    EXPECT_LE(nestingOf(out.html), HtmlSanitizer().limits().maxDepth);
    // This counts every table in the output; only the table input has any, and its 22 are all
    // nested.
    EXPECT_LE(out.html.count(QStringLiteral("<table>")), HtmlSanitizer().limits().maxTableNesting);
    EXPECT_TRUE(out.html.contains(QStringLiteral("core")));
    // Flattening is not cutting: deep input within the size limits reports no cut.
    EXPECT_FALSE(out.cut);
  }
}

TEST(HtmlSanitizer, LongInputIsCutAndSaysSo) {
  const SanitizerLimits limits;
  struct Long {
    QString piece;
    int times;
  };
  // Many small elements, plain words with no markup, and many paragraphs; each must be cut and
  // still stay within the bounds.
  const Long inputs[] = {{QStringLiteral("<i>a</i>"), 6'500'000},  // 50 MB
                         {QStringLiteral("word "), 200'000},
                         {QStringLiteral("<p>p</p>"), 20'000}};
  for (const Long& input : inputs) {
    SCOPED_TRACE(input.piece.toStdString());
    const SanitizedHtml out = HtmlSanitizer().sanitize(repeated(input.piece, input.times));
    EXPECT_TRUE(out.cut);
    // Each kept element writes at most an opening and a closing tag, so 2 * maxElements bounds the
    // count of '<'.
    EXPECT_LE(out.html.count(QLatin1Char('<')), 2 * limits.maxElements);
    EXPECT_LE(out.text.size(), limits.maxTextChars);
    EXPECT_LE(nestingOf(out.html), limits.maxDepth);
  }
}

// Past the page's count of pictures, or its pixels, a picture is its
// alternative text; with remote pictures off, every remote one is. All in
// the one pass over the page, however many pictures it has.
TEST(HtmlSanitizer, PicturesPastThePagesBoundsAreTheirText) {
  QString remote;
  // The alt of picture i is "p" followed by i, so its text form is "[p" followed by i and "]".
  for (int i = 0; i < 5000; ++i) {
    remote += QStringLiteral("<img alt=\"p%1\" src=\"https://pictures.example/%1.png\">").arg(i);
  }
  const SanitizerLimits limits;
  const SanitizedHtml kept = HtmlSanitizer().sanitize(remote);
  // Only the first maxPictures become img tags; picture number maxPictures, counting from zero, is
  // the first to turn into bracketed text, and the last one, p4999, is text too.
  EXPECT_EQ(kept.html.count(QStringLiteral("<img")), limits.maxPictures);
  EXPECT_TRUE(kept.html.contains(QStringLiteral("[p%1]").arg(limits.maxPictures)));
  EXPECT_TRUE(kept.html.contains(QStringLiteral("[p4999]")));
  SanitizerLimits off;
  off.remotePictures = false;
  // With remote pictures off, every picture becomes text from the first on, and this does not
  // count as a cut.
  const SanitizedHtml none = HtmlSanitizer(off).sanitize(remote);
  EXPECT_EQ(none.html.count(QStringLiteral("<img")), 0);
  EXPECT_TRUE(none.html.startsWith(QStringLiteral("[p0][p1]")));
  EXPECT_FALSE(none.cut);

  // 1 x 1 pictures against a budget of two pixels: the third is text.
  const QString pixel = QStringLiteral(
      "<img alt=\"i%1\" src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QD"
      "wADhgGAWjR9awAAAABJRU5ErkJggg==#%1\">");
  SanitizerLimits small;
  small.picturePixelBudget = 2;
  // The first two pictures spend the two-pixel budget, so the third, i3, closes the output as
  // text.
  const SanitizedHtml pixels = HtmlSanitizer(small).sanitize(pixel.arg(1) + pixel.arg(2) + pixel.arg(3));
  EXPECT_EQ(pixels.html.count(QStringLiteral("<img")), 2);
  EXPECT_TRUE(pixels.html.endsWith(QStringLiteral("[i3]")));
}

TEST(HtmlSanitizer, LargeInlinePicturesGo) {
  // The base64 payload alone is maxDataUriChars long, so the whole src exceeds that cap.
  const QString big = QStringLiteral("<img alt=\"big\" src=\"data:image/png;base64,") +
                      QString(SanitizerLimits().maxDataUriChars, QLatin1Char('A')) + QStringLiteral("\">");
  SanitizerLimits roomy;  // the whole tag is read, so only the picture's own cap applies
  roomy.maxInputChars = 4 * big.size();
  // The oversized picture leaves only its alt text, with no brackets.
  EXPECT_EQ(HtmlSanitizer(roomy).sanitize(big).html.toStdString(), "big");
}
