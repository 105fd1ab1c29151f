/*
 * Tests how a stored item title becomes display text. ItemTitle::text removes tags, drops script
 * and style bodies, decodes references once, reduces blank runs, including Unicode spaces, to
 * single spaces, removes direction, mark and control characters, and ends at an unclosed tag.
 * ItemTitle::plain cleans a name without reading "<" as a tag. Length limits and surrogate-safe
 * cutting are checked apart, as is HtmlEntities::decode on its own.
 */
#include "feeds/HtmlEntities.h"
#include "feeds/ItemTitle.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

// What a stored title shows as, wherever a title shows.
TEST(ItemTitle, ShowsTheTitleAsText) {
  struct Case {
    const char* name;
    QString stored;
    QString shown;
  };
  // "&amp;amp;" decodes once to "&amp;". Text that names no valid reference, such as "&nosuch;",
  // zero or a lone surrogate, is kept literally.
  const std::vector<Case> cases = {
      {"plain", QStringLiteral("Harbour news"), QStringLiteral("Harbour news")},
      {"escaped markup", QStringLiteral("The <b>quay</b> is <i>closed</i>"), QStringLiteral("The quay is closed")},
      {"references decoded once", QStringLiteral("AT&amp;amp;T &#38; &#x26; &eacute;t&eacute;"),
       QStringLiteral("AT&amp;T & & été")},
      {"an ampersand that starts no reference", QStringLiteral("Fish & chips &nosuch; &#0; &#xD800;"),
       QStringLiteral("Fish & chips &nosuch; &#0; &#xD800;")},
      {"a lone less-than is text", QStringLiteral("a < b and c<3"), QStringLiteral("a < b and c<3")},
      {"script and style say nothing", QStringLiteral("<script>alert(1)</script>Tide<style>p{}</style>s"),
       QStringLiteral("Tides")},
      {"blank runs as one blank", QStringLiteral("  Line one\n\tline\r\ntwo  "), QStringLiteral("Line one line two")},
      {"every Unicode space is a blank", QStringLiteral("&emsp;Harbour\u3000\u2003news\u2009"),
       QStringLiteral("Harbour news")},
      {"direction controls cannot disguise a name", QStringLiteral("Invoice \u202Efdp.exe"),
       QStringLiteral("Invoice fdp.exe")},
      {"isolates and marks go too", QStringLiteral("a\u2066b\u2069c\u200Fd\u061Ce"), QStringLiteral("abcde")},
      {"control characters go", QStringLiteral("bell\u0007 and escape\u001B[31m"),
       QStringLiteral("bell and escape[31m")},
      {"an unclosed tag ends the text", QStringLiteral("Before <a href=\"x"), QStringLiteral("Before")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ItemTitle::text(c.stored), c.shown);
  }
  // A name is cleaned, but its "<" is not a tag.
  EXPECT_EQ(ItemTitle::plain(QStringLiteral("A <b> tag\u202E")), QStringLiteral("A <b> tag"));
}

TEST(ItemTitle, LongTitlesAreCutAndBounded) {
  // Four million characters come out at exactly kMostShown, with the last one an ellipsis.
  const QString huge(4 * 1024 * 1024, QLatin1Char('x'));
  const QString shown = ItemTitle::text(huge);
  EXPECT_EQ(shown.size(), ItemTitle::kMostShown);
  EXPECT_EQ(shown.back(), QChar(0x2026));
  // Markup past what is read is never looked at; what is read still shows.
  const QString tagged = QString(ItemTitle::kMostRead - 2, QLatin1Char(' ')) + QStringLiteral("ok<b>bold</b>");
  EXPECT_EQ(ItemTitle::text(tagged), QStringLiteral("ok"));
  // A surrogate pair is never cut in half.
  QString emoji;
  // Each emoji takes two UTF-16 units, so the cut falls somewhere in the pairs and must not leave
  // a high surrogate before the ellipsis.
  for (int i = 0; i < ItemTitle::kMostShown; ++i) emoji += QStringLiteral("\U0001F30A");
  const QString cut = ItemTitle::text(emoji);
  EXPECT_FALSE(cut.at(cut.size() - 2).isHighSurrogate());
  EXPECT_EQ(cut.back(), QChar(0x2026));
}

TEST(HtmlEntities, DecodesNumericAndNamedReferences) {
  EXPECT_EQ(HtmlEntities::decode(u"&lt;p&gt; &quot;&apos;&nbsp;&copy;&hellip;&Omega;&#8364;&#x20AC;"),
            QStringLiteral("<p> \"'\u00A0\u00A9\u2026\u03A9\u20AC\u20AC"));
  EXPECT_EQ(HtmlEntities::decode(u"&#128512;"), QStringLiteral("\U0001F600"));
  // "&amp;lt;" decodes only to "&lt;". An out-of-range code point, digitless numeric forms, an
  // uppercase name and an overlong name all stay as written.
  EXPECT_EQ(HtmlEntities::decode(u"&amp;lt; &#x110000; &#; &#x; &AMP; &toolongname1234;"),
            QStringLiteral("&lt; &#x110000; &#; &#x; &AMP; &toolongname1234;"));
}

}  // namespace
}  // namespace tidewell
