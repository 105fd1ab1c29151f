#pragma once

#include <QString>

#include <functional>

namespace tidewell {

// Why a query's text is not a query, and where: shown to the user in place
// of a result, so a typo never reads as "nothing found".
struct QueryError {
  enum class Kind {
    UnclosedQuote,  // "tide tables
    UnclosedParen,  // (harbour OR ferry
    UnopenedParen,  // harbour)
    NothingAfter,   // -, NOT, OR, AND or a field without what follows
    NothingBefore,  // OR or AND with nothing before it
    UnknownField,   // tilte:harbour
    UnknownChoice,  // is:unred, has:picture
    BadDate,        // after:2026-13-01
    BadAge,         // age:soon
    TooDeep,        // (((((... or - - - - ... past what a query needs
  };

  Kind kind = Kind::UnknownField;
  int position = 0;  // 0-based, in the query's text
  QString token;     // the part of the text meant
  QString choices;   // UnknownChoice: what the field takes

  // The message table's key for this kind (MSG_QRY_...).
  QString messageKey() const;
  // The text of that message with the position (counted from 1), the token
  // and the choices filled in; lookup gives a key's text in the user's language.
  QString message(const std::function<QString(const QString& key)>& lookup) const;
};

}  // namespace tidewell
