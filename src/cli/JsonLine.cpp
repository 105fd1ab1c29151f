#include "cli/JsonLine.h"

#include <cstring>

namespace tidewell::cli {

namespace {

// The escape of one byte, or nullptr when it is written as it is. Bytes of
// multi-byte UTF-8 sequences are never escaped.
const char* escapeOf(unsigned char c, char (&scratch)[7]) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\b': return "\\b";
    case '\f': return "\\f";
    default: break;
  }
  if (c >= 0x20) return nullptr;
  static const char kHex[] = "0123456789abcdef";
  std::memcpy(scratch, "\\u00", 4);
  scratch[4] = kHex[c >> 4];
  scratch[5] = kHex[c & 0xf];
  scratch[6] = '\0';
  return scratch;
}

// Whether a UTF-16 unit is ASCII written as it is (no escape).
bool isPlain(char16_t c) { return c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\'; }

// Where the run of plain units starting at from ends. Four units are judged at
// once: a word without a unit over 0x7f, under 0x20, a quote or a backslash
// is plain whole (a feed's text is mostly such words).
qsizetype plainRunEnd(const char16_t* data, qsizetype from, qsizetype size) {
  constexpr quint64 kOnes = 0x0001000100010001ULL;
  constexpr quint64 kHigh = 0x8000800080008000ULL;
  const auto hasUnit = [](quint64 word, quint64 unit) {
    const quint64 diff = word ^ (unit * kOnes);
    return ((diff - kOnes) & ~diff & kHigh) != 0;
  };
  qsizetype i = from;
  for (; i + 4 <= size; i += 4) {
    quint64 word = 0;
    std::memcpy(&word, data + i, sizeof word);
    if ((word & (0xff80 * kOnes)) != 0 || ((word - 0x20 * kOnes) & ~word & kHigh) != 0 || hasUnit(word, u'"') ||
        hasUnit(word, u'\\')) {
      break;
    }
  }
  while (i < size && isPlain(data[i])) ++i;
  return i;
}

}  // namespace

void appendJsonString(QByteArray& out, const QString& text) {
  out += '"';
  // ASCII, nearly all of a feed, is written straight from the UTF-16 text;
  // only a run of other characters goes through a UTF-8 conversion (a run
  // ends at ASCII, which is never half of a surrogate pair).
  const char16_t* data = QStringView(text).utf16();
  const qsizetype size = text.size();
  char scratch[7];
  for (qsizetype i = 0; i < size;) {
    if (data[i] >= 0x80) {
      qsizetype end = i + 1;
      while (end < size && data[end] >= 0x80) ++end;
      out += QStringView(data + i, end - i).toUtf8();
      i = end;
      continue;
    }
    const qsizetype end = plainRunEnd(data, i, size);
    if (end > i) {
      const qsizetype at = out.size();
      out.resize(at + (end - i));
      char* to = out.data() + at;
      for (qsizetype k = i; k < end; ++k) *to++ = static_cast<char>(data[k]);
      i = end;
      continue;
    }
    out.append(escapeOf(static_cast<unsigned char>(data[i]), scratch));
    ++i;
  }
  out += '"';
}

void appendJsonLine(QByteArray& out, std::initializer_list<std::pair<const char*, QString>> fields) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : fields) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key;
    out += "\":";
    appendJsonString(out, value);
  }
  out += "}\n";
}

}  // namespace tidewell::cli
