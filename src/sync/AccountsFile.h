#pragma once

#include "core/AppPaths.h"
#include "core/Result.h"
#include "sync/Account.h"

#include <functional>
#include <optional>
#include <vector>

namespace tidewell {

// accounts.xml in the application folder: the accounts, and for each its
// server's categories and feeds as the last sync saw them.
//   <accounts><account id=".." kind="ttrss" name=".." url=".." user=".." [pwk="1" | pw=".."]>
//     <category id=".." title=".."/>
//     <feed id=".." remote=".." category=".." title=".." url=".."/>
//   </account></accounts>
// A file older programs never read: feeds.fdb stays as it was. Every change
// loads, changes and saves the whole file atomically under its lock, so the
// command line and the window never undo each other's changes.
class AccountsFile {
 public:
  explicit AccountsFile(const AppPaths& paths);

  const QString& path() const { return path_; }

  // Every account; none when the file is missing. A file that is not an
  // accounts file is an error (and is left as it is).
  Result<std::vector<Account>> load() const;
  // Loads, lets change() work on the accounts and saves them when it returns
  // true, all under the file's lock.
  Status update(const std::function<bool(std::vector<Account>&)>& change);

  // The account named name (case-insensitively), or by its id.
  static const Account* byName(const std::vector<Account>& accounts, const QString& name);
  static const Account* byId(const std::vector<Account>& accounts, const QString& id);
  // The account holding the local feed feedId; nullptr for a local feed.
  static const Account* ofFeed(const std::vector<Account>& accounts, const QString& feedId);

 private:
  Status save(const std::vector<Account>& accounts) const;

  QString path_;
};

}  // namespace tidewell
