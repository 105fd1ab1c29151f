#include "core/TerminalText.h"

#include <cstring>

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

bool isPlainByte(unsigned char c) { return (c >= 0x20 && c < 0x7f) || c == '\t' || c == '\n'; }

// Whether every byte is printable ASCII, a tab or a line end. Eight bytes are
// judged at once (the output of a large feed passes here); a word holding a
// byte under 0x20, 0x7f or one over it is looked at byte by byte, since tabs
// and line ends are allowed.
bool isPlainAscii(const QByteArray& bytes) {
  constexpr quint64 kOnes = 0x0101010101010101ULL;
  constexpr quint64 kHigh = 0x8080808080808080ULL;
  const char* data = bytes.constData();
  const qsizetype size = bytes.size();
  qsizetype i = 0;
  for (; i + 8 <= size; i += 8) {
    quint64 word = 0;
    std::memcpy(&word, data + i, sizeof word);
    const quint64 below = (word - 0x20 * kOnes) & ~word & kHigh;
    const quint64 del = word ^ (0x7f * kOnes);
    const quint64 isDel = (del - kOnes) & ~del & kHigh;
    if (((word & kHigh) | below | isDel) == 0) continue;
    for (int k = 0; k < 8; ++k) {
      if (!isPlainByte(static_cast<unsigned char>(data[i + k]))) return false;
    }
  }
  for (; i < size; ++i) {
    if (!isPlainByte(static_cast<unsigned char>(data[i]))) return false;
  }
  return true;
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
  return isPlainAscii(utf8) ? utf8 : escapeWhere(QString::fromUtf8(utf8), false).toUtf8();
}

QString TerminalText::field(const QString& text) { return escapeWhere(text, true); }

}  // namespace tidewell
