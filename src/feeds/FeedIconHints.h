#pragma once

#include <QUrl>

namespace pugi {
class xml_node;
}

namespace tidewell {

// What a feed document says about its pictures and its site, read in the
// same pass as its items (a check hands them to the icon fetch, which never
// reads the feed again).
struct FeedIconHints {
  QUrl image;  // the feed's own picture: RSS image/url, else itunes:image; ATOM icon, else logo
  QUrl site;   // the site's home page: the RSS channel's link, the ATOM feed's alternate link

  // The hints of a loaded feed document (RSS 2.0, RSS 1.0 or ATOM) by its
  // root element, relative addresses resolved against xml:base, else base.
  // Only http and https addresses are kept; none when root is no feed's.
  static FeedIconHints of(const pugi::xml_node& root, const QUrl& base);
};

}  // namespace tidewell
