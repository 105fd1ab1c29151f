#pragma once

#include "feeds/LinkPolicy.h"

#include <QString>
#include <QUrl>

namespace tidewell {

class Platform;
class UserMessages;
class clsLanguages;

// Hands addresses to the desktop's opener through the link policy, and tells
// the user when an address is refused instead of failing silently: a player,
// a browser or a mail program is only ever given what LinkPolicy allows for
// that use.
class LinkOpener {
 public:
  LinkOpener(Platform& platform, UserMessages& messages, const clsLanguages& languages);

  bool open(const QUrl& url, LinkPolicy::Use use) const;
  bool open(const QString& address, LinkPolicy::Use use) const;

 private:
  void refuse(const QString& address) const;

  Platform& platform_;
  UserMessages& messages_;
  const clsLanguages& languages_;
};

}  // namespace tidewell
