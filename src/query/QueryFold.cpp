/*
 * Folds text in one pass and feeds the result to a sink, so word lists and blank-joined strings
 * follow the same rules. Text outside ASCII is first decomposed (NFD). Letters and digits are
 * lower-cased, combining marks are dropped without breaking a word, and anything else marks a
 * possible word end. label folds a label name by a separate path that keeps punctuation, only
 * collapsing blanks, lower-casing and dropping marks.
 */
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
    // Private-use characters count as word characters too.
    case QChar::Other_PrivateUse: return true;
    default: return false;
  }
}

bool isMark(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

// Feeds sink the folded text: sink.letter(c) for each character of a word,
// sink.gap() where a word may end (repeated gaps are the sink's to fold).
template <typename Sink>
void fold(const QString& text, Sink& sink) {
  // Only text outside ASCII can carry accents worth decomposing.
  bool ascii = true;
  for (QChar c : text) {
    if (c.unicode() >= 0x80) {
      ascii = false;
      break;
    }
  }
  // Decomposing splits "é" into "e" and a combining acute; the loop below drops the acute, leaving
  // "e".
  const QString source = ascii ? text : text.normalized(QString::NormalizationForm_D);
  const qsizetype n = source.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = source[i].unicode();
    if (c < 0x80) {
      // Most feed text: no table to ask.
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        sink.letter(QChar(static_cast<char16_t>(c)));
      } else if (c >= 'A' && c <= 'Z') {
        // 'a' lies 32 code points above 'A', so adding 32 lower-cases A to Z.
        sink.letter(QChar(static_cast<char16_t>(c + 32)));
      } else {
        sink.gap();
      }
      continue;
    }
    // A character outside the BMP arrives as two UTF-16 units and is joined before its category is
    // looked up. A lone surrogate is checked as it stands.
    if (QChar::isHighSurrogate(c) && i + 1 < n && source[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(source[i], source[i + 1]);
      ++i;
    }
    if (isWordChar(c)) {
      const char32_t lower = QChar::toLower(c);
      // A lower-case form above 0xFFFF is passed on as its two surrogate halves.
      if (lower < 0x10000) {
        sink.letter(QChar(static_cast<char16_t>(lower)));
      } else {
        sink.letter(QChar(QChar::highSurrogate(lower)));
        sink.letter(QChar(QChar::lowSurrogate(lower)));
      }
    } else if (!isMark(c)) {
      // A combining mark neither ends a word nor belongs to it.
      sink.gap();
    }
  }
  // Closes the last word, which no separator may follow.
  sink.gap();
}

struct WordList {
  QStringList words;
  QString word;
  void letter(QChar c) { word += c; }
  void gap() {
    // An empty word is skipped, so runs of separators give no empty entries.
    if (word.isEmpty()) return;
    words << word;
    word.clear();
  }
};

struct Spaced {
  QString out;
  void letter(QChar c) { out += c; }
  void gap() {
    // Example: "Harbour-Works!" gives " harbour works ". The leading blank comes from spaced(),
    // '-' and '!' each add one blank, and the final gap adds none because the text already ends in
    // one. Empty text gives " ".
    if (!out.endsWith(QLatin1Char(' '))) out += QLatin1Char(' ');
  }
};

}  // namespace

QStringList QueryFold::words(const QString& text) {
  WordList sink;
  fold(text, sink);
  return sink.words;
}

QString QueryFold::spaced(const QString& text) {
  Spaced sink;
  sink.out.reserve(text.size() + 2);
  sink.out += QLatin1Char(' ');
  fold(text, sink);
  return sink.out;
}

QString QueryFold::label(const QString& name) {
  const QString simplified = name.simplified();
  bool ascii = true;
  for (QChar c : simplified) ascii = ascii && c.unicode() < 0x80;
  // Pure ASCII needs no decomposition and has no marks to drop.
  if (ascii) return simplified.toLower();
  QString out;
  for (QChar c : simplified.normalized(QString::NormalizationForm_D)) {
    if (!isMark(c.unicode())) out += c.toLower();
  }
  return out;
}

}  // namespace tidewell
