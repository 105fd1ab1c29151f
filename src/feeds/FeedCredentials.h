#pragma once

#include "core/AppPaths.h"

#include <QHash>
#include <QString>

#include <optional>

namespace tidewell {

class PasswordVault;

// The user name and password some feeds need, as in
// "http://user:secret@host/feed.xml" (typed, or from an OPML list). They never
// stay in the address that is stored, listed or exported: they go to the
// desktop's keyring, as the SMTP password does, and where there is none to
// AppCfg.cfg (section "feedauth", scrambled as that password is). A check puts
// them back into the address it fetches, when that is still on the host they
// were given for.
class FeedCredentials {
 public:
  FeedCredentials(AppPaths paths, PasswordVault* vault);

  static bool hasCredentials(const QString& address);
  // The address as it may be shown, stored and exported.
  static QString withoutCredentials(const QString& address);

  // Keeps the address's credentials for the feed (a feed's earlier ones stay
  // when the address has none) and gives the address without them; nullopt
  // when they could be kept nowhere.
  std::optional<QString> keep(const QString& feedId, const QString& address);
  // The address a check of the feed whose item store is storePath fetches:
  // with its kept credentials put back, else as it is.
  QString forFetching(const QString& storePath, const QString& address);
  void forget(const QString& feedId);

 private:
  static constexpr const char* kInKeyring = "k";
  void load();
  QString account(const QString& feedId) const;

  AppPaths paths_;
  PasswordVault* vault_;
  bool loaded_ = false;
  // Feed id: kInKeyring, or the scrambled credentials kept in the file.
  QHash<QString, QString> kept_;
  // Feed id: the host the credentials were given for (key "ID.host"): a feed
  // whose address moves to another host never sends them there.
  QHash<QString, QString> hosts_;
};

}  // namespace tidewell
