/*
 * Turns an item's HTML into plain text for searching. Tags are dropped, while block and break tags
 * become a space so that their words stay apart. Script and style content is skipped whole, and
 * entities are decoded through HtmlEntities. The work is one pass over the input, with an index
 * that jumps past each tag or entity.
 */
#include "feeds/SearchText.h"

#include "feeds/HtmlEntities.h"

#include <QStringList>

namespace tidewell {

namespace {

bool startsWithTag(const QString& text, qsizetype at, QLatin1String name) {
  // Compares only name.size() characters right after the '<', ignoring case.
  return text.mid(at + 1, name.size()).compare(name, Qt::CaseInsensitive) == 0;
}

// Block elements and line breaks part the words on either side as the
// preview shows them; inline ones ("<b>har</b>bour") do not.
bool separatesWords(const QString& text, qsizetype at) {
  qsizetype i = at + 1;
  if (i < text.size() && text[i] == QLatin1Char('/')) ++i;
  // The name is read lowercased, up to 12 characters, after an optional slash, so "</p>" parts
  // words as "<p>" does.
  QString name;
  while (i < text.size() && text[i].isLetterOrNumber() && name.size() < 12) name += text[i++].toLower();
  static const QStringList blocks = {
      QStringLiteral("p"),      QStringLiteral("div"),   QStringLiteral("br"),         QStringLiteral("li"),
      QStringLiteral("ul"),     QStringLiteral("ol"),    QStringLiteral("h1"),         QStringLiteral("h2"),
      QStringLiteral("h3"),     QStringLiteral("h4"),    QStringLiteral("h5"),         QStringLiteral("h6"),
      QStringLiteral("tr"),     QStringLiteral("td"),    QStringLiteral("th"),         QStringLiteral("table"),
      QStringLiteral("hr"),     QStringLiteral("img"),   QStringLiteral("blockquote"), QStringLiteral("pre"),
      QStringLiteral("script"), QStringLiteral("style"),
  };
  // An empty name, as in "<!--" or "< ", also counts as a separator.
  return name.isEmpty() || blocks.contains(name);
}

}  // namespace

QString SearchableText(const QString& html) {
  QString out;
  out.reserve(html.size());
  qsizetype i = 0;
  const qsizetype n = html.size();
  while (i < n) {
    const QChar c = html[i];
    if (c == QLatin1Char('<')) {
      // Script and style hold no words of the item.
      for (QLatin1String skipped : {QLatin1String("script"), QLatin1String("style")}) {
        if (!startsWithTag(html, i, skipped)) continue;
        // Jumps to the closing tag, or to the end when there is none; the '>' search below then
        // steps past that closing tag and adds its space.
        const qsizetype close = html.indexOf(QLatin1String("</") + skipped, i + 1, Qt::CaseInsensitive);
        i = close < 0 ? n : close;
        break;
      }
      // A '<' with no '>' after it ends the text, and the rest is dropped.
      const qsizetype end = html.indexOf(QLatin1Char('>'), i);
      if (separatesWords(html, i)) out += QLatin1Char(' ');
      i = end < 0 ? n : end + 1;
      continue;
    }
    if (c == QLatin1Char('&')) {
      const qsizetype next = HtmlEntities::decodeAt(html, i, out);
      // When decodeAt returns i unchanged, no entity was read there and the '&' is kept as
      // written.
      if (next != i) {
        i = next;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace tidewell
