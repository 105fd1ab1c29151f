#pragma once

#include "feeds/FeedItem.h"

#include <QString>

class QPalette;

namespace tidewell {

// The colours a preview page is drawn in: view.tpl's "[[color-text]]",
// "[[color-base]]", "[[color-link]]", "[[color-muted]]" and "[[color-rule]]".
// The defaults are the light page an export carries; the preview takes its
// window's palette, so the page is light or dark with the program.
struct PageColours {
  QString text = QStringLiteral("#1f2328");
  QString base = QStringLiteral("#ffffff");
  QString link = QStringLiteral("#0b62c4");
  QString muted = QStringLiteral("#59636e");
  QString rule = QStringLiteral("#d8dee4");

  // Text and base from the palette; link and muted text kept at 4.5:1 on the base.
  static PageColours fromPalette(const QPalette& palette);
};

// The words a page carries beside the feed's own: the note after a body cut
// short, and the enclosure's Play link.
struct PageWords {
  QString cutNote;
  QString play = QStringLiteral("Play");
};

// The preview page of one item: view.tpl with its placeholders filled in, and
// the two forms an export takes of it.
class PreviewPage {
 public:
  // Fills "[[title]]", "[[link]]" (the media URL, else the link), "[[app]]",
  // "[[desc]]" (the body, line feeds as CR LF), "[[date]]" ("07 Sep 2002") and
  // "[[time]]", "[[enclosure]]" (a line with the enclosure's Play link, name,
  // type and size; empty without one) and the colours, every occurrence, in one pass over the template: a
  // placeholder that arrives inside a value is text and is never expanded
  // again. Titles, dates and the address are text and are escaped; the link
  // is left out unless it is a web or mail address. The description is the
  // sanitised form of the feed's HTML; when a bound cut it short, a note
  // follows it (words.cutNote). Without remotePictures its pictures from the network are
  // their alternative text.
  static QString fill(const QString& templateText, const FeedItem& item, const QString& appName,
                      const PageWords& words = PageWords(), const PageColours& colours = PageColours(),
                      bool remotePictures = true);

  // The enclosure's line: Play (only for a web address, as the player takes
  // it), the file's name, its type and its size in the current locale.
  static QString enclosureLine(const FeedItem& item, const QString& play);

  // The inner HTML of the page's body element (the whole text when it has none).
  static QString bodyInnerHtml(const QString& page);
  // The text a reader sees of the page, without the object replacement
  // character a layout puts where a picture was.
  static QString plainText(const QString& page);
};

}  // namespace tidewell
