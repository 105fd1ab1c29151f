#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

namespace tidewell {

// Where a feed's icon may be found besides the feed's own picture (which its
// check reads: FeedIconHints), without any network: the icons a web page
// names in its <link> elements, and the site's /favicon.ico. Only http and
// https addresses are given out.
class FeedIconSources {
 public:
  // The icons a page names (rel "icon", "shortcut icon", "apple-touch-icon"),
  // best first: icons of 32 px or more (the smallest first), icons without
  // sizes, smaller ones, then the touch icons. Vector pictures are left out:
  // they are not decoded.
  static QList<QUrl> fromPage(const QByteArray& html, const QUrl& page);
  // /favicon.ico on the host of url; empty when url is not a web address.
  static QUrl favicon(const QUrl& url);
  // The home page of url's host ("/").
  static QUrl siteRoot(const QUrl& url);
};

}  // namespace tidewell
