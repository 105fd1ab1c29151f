#pragma once

#include <QString>

namespace tidewell {

// Character references in HTML text, decoded the way a browser shows them:
// numeric ones (decimal and hexadecimal) and the named ones of HTML 4
// ("&amp;", "&eacute;", "&hellip;"). A reference that is not one, or names
// no valid character (0, surrogates, past U+10FFFF), is kept as written.
class HtmlEntities {
 public:
  // Decodes the reference starting at text[at] (an '&') into out; returns
  // the index after it, or at when there is none.
  static qsizetype decodeAt(QStringView text, qsizetype at, QString& out);
  // The whole text with every reference decoded once.
  static QString decode(QStringView text);
};

}  // namespace tidewell
