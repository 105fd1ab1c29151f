#include "core/TerminalText.h"

namespace tidewell {

namespace {

QString escapeWhere(const QString& text, bool layoutToo) {
  // A line end is layout, CR LF too; a lone CR (which returns to the start
  // of the line and writes over it) is not.
  const auto hit = [&text, layoutToo](qsizetype at) {
    const char16_t c = text[at].unicode();
    if (c == u'\t' || c == u'\n') return layoutToo;
    if (c == u'\r' && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n')) return layoutToo;
    return TerminalText::isControl(c);
  };
  qsizetype first = 0;
  while (first < text.size() && !hit(first)) ++first;
  if (first == text.size()) return text;
  QString out = text.left(first);
  out.reserve(text.size() + 16);
  for (qsizetype i = first; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (hit(i)) {
      out += QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
    } else {
      out += QChar(c);
    }
  }
  return out;
}

}  // namespace

bool TerminalText::isControl(char16_t c) {
  if (c < 0x20) return c != u'\t' && c != u'\n';
  if (c >= 0x7f && c <= 0x9f) return true;  // DEL and the C1 controls (0x9b is a CSI)
  // Direction marks, embeddings, overrides and isolates.
  return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

QString TerminalText::escaped(const QString& text) { return escapeWhere(text, false); }

QByteArray TerminalText::escaped(const QByteArray& utf8) {
  // Most output is plain ASCII without controls: passed on untouched.
  bool plain = true;
  for (const char byte : utf8) {
    const auto c = static_cast<unsigned char>(byte);
    if ((c < 0x20 && c != '\t' && c != '\n') || c >= 0x7f) {
      plain = false;
      break;
    }
  }
  return plain ? utf8 : escapeWhere(QString::fromUtf8(utf8), false).toUtf8();
}

QString TerminalText::field(const QString& text) { return escapeWhere(text, true); }

}  // namespace tidewell
