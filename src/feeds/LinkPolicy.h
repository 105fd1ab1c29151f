#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tidewell {

// Which addresses from a feed may leave the program, and in what form.
class LinkPolicy {
 public:
  // What an address is handed to the system for: a page, a stream or a help
  // page is Web (http and https); only a link the user follows to write a
  // mail may also be a mailto.
  enum class Use { Web, Mail };

  // The one gate for every address handed to the desktop's opener.
  static std::optional<QUrl> forSystem(const QUrl& url, Use use);
  static std::optional<QUrl> forSystem(const QString& address, Use use);

  // An address the user's browser or mail program may be given: http and
  // https as they are; mailto reduced to its recipients, so a feed cannot
  // have the mail program attach a file or fill in a message. Anything else
  // (file:, javascript:, bare paths, other programs' schemes): nothing.
  static std::optional<QUrl> forOpening(const QUrl& url);
  static std::optional<QUrl> forOpening(const QString& address);

  // The page an item stands for: its own link; its enclosure only when it
  // has no link that may be opened (a podcast's "original" is the episode's
  // page, not the audio file).
  static std::optional<QUrl> original(const QString& link, const QString& enclosure);

  // Where a feed may be fetched from, for every way one is subscribed (the
  // feed dialog, the command line, an OPML list): the address read as a
  // browser's address bar reads it ("example.org/feed" is a web address),
  // and only http and https with a host. data:, file:, javascript:, a local
  // path and the rest are refused: a subscription would read them on every
  // check.
  static std::optional<QUrl> feedAddress(const QString& typed);

  // Where a picture may come from over the network: http and https only.
  static bool isRemotePicture(const QUrl& url);
};

}  // namespace tidewell
