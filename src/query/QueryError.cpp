/*
 * Maps each error kind to a message key and fills in that message's placeholders in the user's
 * language.
 */
#include "query/QueryError.h"

namespace tidewell {

QString QueryError::messageKey() const {
  switch (kind) {
    case Kind::UnclosedQuote: return QStringLiteral("MSG_QRY_QUOTE");
    case Kind::UnclosedParen: return QStringLiteral("MSG_QRY_OPEN");
    case Kind::UnopenedParen: return QStringLiteral("MSG_QRY_CLOSE");
    case Kind::NothingAfter: return QStringLiteral("MSG_QRY_AFTER");
    case Kind::NothingBefore: return QStringLiteral("MSG_QRY_BEFORE");
    case Kind::UnknownField: return QStringLiteral("MSG_QRY_FIELD");
    case Kind::UnknownChoice: return QStringLiteral("MSG_QRY_CHOICE");
    case Kind::BadDate: return QStringLiteral("MSG_QRY_DATE");
    case Kind::BadAge: return QStringLiteral("MSG_QRY_AGE");
    case Kind::TooDeep: return QStringLiteral("MSG_QRY_DEEP");
  }
  return {};
}

QString QueryError::message(const std::function<QString(const QString& key)>& lookup) const {
  // Filled by hand in one pass: QString::arg warns about a translation that
  // leaves a placeholder out, and a token holding "%3" stays as typed.
  const QString pattern = lookup(messageKey());
  // Example: position 0, token "tilte" and a message "Unknown field %2 at %1" give "Unknown field
  // tilte at 1".
  const QString values[] = {QString::number(position + 1), token, choices};
  QString text;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // Only %1 to %3 are placeholders; "%4" or a trailing "%" is copied unchanged.
    if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1] >= QLatin1Char('1') &&
        pattern[i + 1] <= QLatin1Char('3')) {
      // '1' selects index 0, the position; '3' selects index 2, the choices.
      text += values[pattern[i + 1].unicode() - '1'];
      ++i;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace tidewell
