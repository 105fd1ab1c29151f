#pragma once

#include "feeds/LinkPolicy.h"

#include <QString>
#include <QUrl>

namespace tidewell {

class Platform;
class UserMessages;
class clsLanguages;

// Hands addresses to the desktop's opener through the link policy, and tells
// the user when an address is refused, or when no program opened it, instead
// of failing silently: a player, a browser or a mail program is only ever
// given what LinkPolicy allows for that use.
class LinkOpener {
 public:
  LinkOpener(Platform& platform, UserMessages& messages, const clsLanguages& languages);

  bool open(const QUrl& url, LinkPolicy::Use use) const;
  bool open(const QString& address, LinkPolicy::Use use) const;
  // A local file (the help file) in the program the desktop has for it.
  bool openFile(const QString& path) const;

 private:
  bool hand(const QString& address) const;
  static QString shown(const QString& address);
  void refuse(const QString& address) const;
  void notOpened(const QString& address) const;

  Platform& platform_;
  UserMessages& messages_;
  const clsLanguages& languages_;
};

}  // namespace tidewell
