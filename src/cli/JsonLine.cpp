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
    qsizetype end = i;
    while (end < size && data[end] < 0x80 && data[end] >= 0x20 && data[end] != u'"' && data[end] != u'\\') ++end;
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
