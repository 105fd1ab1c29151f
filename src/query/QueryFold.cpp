#include "query/QueryFold.h"

namespace tidewell {

namespace {

bool isWordChar(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Other_PrivateUse: return true;
    default: return false;
  }
}

bool isMark(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

// Calls onWord(word) for each folded word of text.
template <typename OnWord>
void foldWords(const QString& text, OnWord onWord) {
  // Only text outside ASCII can carry accents worth decomposing.
  bool ascii = true;
  for (QChar c : text) {
    if (c.unicode() >= 0x80) {
      ascii = false;
      break;
    }
  }
  const QString source = ascii ? text : text.normalized(QString::NormalizationForm_D);
  QString word;
  const qsizetype n = source.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = source[i].unicode();
    qsizetype width = 1;
    if (QChar::isHighSurrogate(c) && i + 1 < n && source[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(source[i], source[i + 1]);
      width = 2;
    }
    if (isWordChar(c)) {
      const char32_t lower = c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : QChar::toLower(c);
      if (lower < 0x10000) {
        word += QChar(static_cast<char16_t>(lower));
      } else {
        word += QChar(QChar::highSurrogate(lower));
        word += QChar(QChar::lowSurrogate(lower));
      }
    } else if (!isMark(c) && !word.isEmpty()) {
      // A combining mark neither ends a word nor belongs to it.
      onWord(word);
      word.clear();
    }
    i += width - 1;
  }
  if (!word.isEmpty()) onWord(word);
}

}  // namespace

QStringList QueryFold::words(const QString& text) {
  QStringList out;
  foldWords(text, [&](const QString& word) { out << word; });
  return out;
}

QString QueryFold::spaced(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char(' ');
  foldWords(text, [&](const QString& word) {
    out += word;
    out += QLatin1Char(' ');
  });
  return out;
}

QString QueryFold::label(const QString& name) {
  const QString simplified = name.simplified();
  bool ascii = true;
  for (QChar c : simplified) ascii = ascii && c.unicode() < 0x80;
  if (ascii) return simplified.toLower();
  QString out;
  for (QChar c : simplified.normalized(QString::NormalizationForm_D)) {
    if (!isMark(c.unicode())) out += c.toLower();
  }
  return out;
}

}  // namespace tidewell
