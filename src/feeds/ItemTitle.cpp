#include "feeds/ItemTitle.h"

#include "feeds/HtmlEntities.h"

namespace tidewell {

namespace {

bool isHidden(char16_t c) {
  // C0 and C1 controls (blanks are handled apart), DEL.
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
  // Embedding, override and isolate controls, the marks, the Arabic letter mark.
  return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f || c == 0x061c;
}

// Every space of Unicode: an em space or an ideographic one (&emsp;, U+3000)
// at an end, or a run of them, is as blank as the ASCII one.
bool isBlank(char16_t c) { return QChar::isSpace(c); }

// Blank runs become one blank, hidden characters go, the ends are trimmed
// and the result is cut at kMostShown characters.
QString tidy(QStringView text) {
  QString out;
  out.reserve(std::min(text.size(), ItemTitle::kMostShown + 1));
  bool pendingBlank = false;
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (isBlank(c)) {
      pendingBlank = !out.isEmpty();
      continue;
    }
    if (isHidden(c)) continue;
    if (pendingBlank) {
      out += QLatin1Char(' ');
      pendingBlank = false;
    }
    out += ch;
    if (out.size() > ItemTitle::kMostShown) break;
  }
  if (out.size() > ItemTitle::kMostShown) {
    out.truncate(ItemTitle::kMostShown - 1);
    // Never split a surrogate pair.
    if (!out.isEmpty() && out.back().isHighSurrogate()) out.chop(1);
    out += QChar(0x2026);
  }
  return out;
}

bool startsTag(QStringView text, qsizetype at) {
  if (at + 1 >= text.size()) return false;
  const QChar next = text[at + 1];
  return next.isLetter() || next == QLatin1Char('/') || next == QLatin1Char('!') || next == QLatin1Char('?');
}

// The text of an HTML fragment: tags out (with what script and style hold),
// references decoded once.
QString htmlText(QStringView html) {
  QString out;
  out.reserve(html.size());
  qsizetype i = 0;
  const qsizetype n = html.size();
  while (i < n) {
    const QChar c = html[i];
    if (c == QLatin1Char('<') && startsTag(html, i)) {
      const QStringView rest = html.mid(i + 1);
      for (QLatin1String hidden : {QLatin1String("script"), QLatin1String("style")}) {
        if (!rest.startsWith(hidden, Qt::CaseInsensitive)) continue;
        const qsizetype close = html.indexOf(QLatin1String("</") + hidden, i + 1, Qt::CaseInsensitive);
        i = close < 0 ? n : close;
        break;
      }
      const qsizetype end = html.indexOf(QLatin1Char('>'), i);
      // A tag parts the words on either side only as a blank would; titles
      // rarely carry block elements, so inline text stays joined.
      i = end < 0 ? n : end + 1;
      continue;
    }
    if (c == QLatin1Char('&')) {
      const qsizetype next = HtmlEntities::decodeAt(html, i, out);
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

}  // namespace

QString ItemTitle::text(const QString& stored) {
  const QStringView read = QStringView(stored).left(kMostRead);
  if (!read.contains(QLatin1Char('<')) && !read.contains(QLatin1Char('&'))) return tidy(read);
  return tidy(htmlText(read));
}

QString ItemTitle::plain(const QString& name) { return tidy(QStringView(name).left(kMostRead)); }

}  // namespace tidewell
