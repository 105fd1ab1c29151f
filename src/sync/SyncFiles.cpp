/*
 * Derives every sync path from AppPaths: accounts.xml at the top, and for each account a folder
 * Accounts/<id> holding sync.xml, changes.log and sync.lock. writeAtomically is the shared write
 * that replaces a whole file.
 */
#include "sync/SyncFiles.h"

#include "sync/SyncTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace tidewell {

QString SyncFiles::accountsFile(const AppPaths& paths) { return paths.file(QStringLiteral("accounts.xml")); }

QString SyncFiles::accountFolder(const AppPaths& paths, const QString& accountId) {
  return paths.file(QStringLiteral("Accounts/") + accountId);
}

QString SyncFiles::stateFile(const AppPaths& paths, const QString& accountId) {
  return QDir(accountFolder(paths, accountId)).filePath(QStringLiteral("sync.xml"));
}

QString SyncFiles::journalFile(const AppPaths& paths, const QString& accountId) {
  return QDir(accountFolder(paths, accountId)).filePath(QStringLiteral("changes.log"));
}

QString SyncFiles::syncLockFile(const AppPaths& paths, const QString& accountId) {
  return QDir(accountFolder(paths, accountId)).filePath(QStringLiteral("sync.lock"));
}

Status SyncFiles::writeAtomically(const QString& path, const QByteArray& bytes) {
  const QString folder = QFileInfo(path).absolutePath();
  // The folder is created first, so the first save into an account's folder needs no setup. On
  // failure, the error names the folder.
  if (!QDir().mkpath(folder)) {
    return Status::failure({1, path, sync_text::fileUnwritable(path, folder)});
  }
  QSaveFile file(path);
  // QSaveFile writes to a temporary file, and only commit() replaces path. A short write or a
  // failure therefore leaves the old contents in place.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return Status::failure({1, path, sync_text::fileUnwritable(path, file.errorString())});
  }
  return Status::success();
}

}  // namespace tidewell
