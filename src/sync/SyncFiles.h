#pragma once

#include "core/AppPaths.h"
#include "core/Result.h"

#include <QByteArray>
#include <QString>

namespace tidewell {

// Where an account's own files lie and how they are written: every file of
// the accounts is replaced whole and atomically (the old one stays on a
// failure), and its folder is made when missing.
class SyncFiles {
 public:
  static QString accountsFile(const AppPaths& paths);                             // accounts.xml
  static QString accountFolder(const AppPaths& paths, const QString& accountId);  // Accounts/<id>
  static QString stateFile(const AppPaths& paths, const QString& accountId);      // Accounts/<id>/sync.xml
  static QString journalFile(const AppPaths& paths, const QString& accountId);    // Accounts/<id>/changes.log
  // Held while one sync of the account runs (Accounts/<id>/sync.lock).
  static QString syncLockFile(const AppPaths& paths, const QString& accountId);

  static Status writeAtomically(const QString& path, const QByteArray& bytes);
};

}  // namespace tidewell
