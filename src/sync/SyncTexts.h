#pragma once

#include <QString>

// What the accounts and their syncs tell the user, in the program's English;
// the message table (clsLanguages, MSG_SYNC_*) has each text and its
// translations, and the parts in %1, %2 are filled in at run time. The table
// has few free slots, so rare faults share texts and carry their details (a
// server's error code, the system's reason) as they come.
namespace tidewell::sync_text {

inline QString syncFailedTitle() { return QStringLiteral("Sync failed!"); }

inline QString loginError(const QString& server) {
  return QStringLiteral("The server %1 refused the user name or the password.").arg(server);
}
inline QString apiDisabled(const QString& server, const QString& user) {
  return QStringLiteral(
             "The server %1 does not allow API access for the user %2. Switch it on in Tiny Tiny RSS under "
             "Preferences, Preferences, General: \"Enable API\", then sync again.")
      .arg(server, user);
}
inline QString sessionLost(const QString& server) {
  return QStringLiteral("The server %1 ended the session and did not take a new sign-in.").arg(server);
}
inline QString unreachable(const QString& server, const QString& reason) {
  return QStringLiteral("The server %1 cannot be reached: %2").arg(server, reason);
}
inline QString timedOut(const QString& server, int seconds) {
  return QStringLiteral("The server %1 did not answer within %2 s.").arg(server).arg(seconds);
}
inline QString httpError(const QString& server, int status) {
  return QStringLiteral("The server %1 answered with HTTP status %2.").arg(server).arg(status);
}
inline QString notJson(const QString& server) {
  return QStringLiteral("The server %1 did not answer in JSON. Is it the address of a Tiny Tiny RSS server?")
      .arg(server);
}
inline QString tooLarge(const QString& server, int mebibytes) {
  return QStringLiteral("An answer of the server %1 was larger than %2 MiB and was not read.")
      .arg(server)
      .arg(mebibytes);
}
inline QString badAnswer(const QString& server, const QString& operation) {
  return QStringLiteral("The server %1 answered %2 without what the answer must hold.").arg(server, operation);
}
// reason: the server's error code.
inline QString refused(const QString& server, const QString& operation, const QString& reason) {
  return QStringLiteral("The server %1 refused %2: %3").arg(server, operation, reason);
}
// reason: the server's own (its code, and its message when it gives one).
inline QString subscribeFailed(const QString& url, const QString& reason) {
  return QStringLiteral("The server could not subscribe %1 (its answer: %2).").arg(url, reason);
}

inline QString busy(const QString& account) {
  return QStringLiteral("The account %1 is being synced by another Tidewell. Please try again in a moment.")
      .arg(account);
}
inline QString storeFailed(const QString& feed) {
  return QStringLiteral("The articles of %1 could not be stored.").arg(feed);
}
// Also for an account of a kind this program does not speak.
inline QString noAccount(const QString& account) {
  return QStringLiteral("This Tidewell has no account %1 it can sync.").arg(account);
}
inline QString noCategory(const QString& account, const QString& category) {
  return QStringLiteral("The account %1 has no category %2; the server's own pages can add one.")
      .arg(account, category);
}

// reason: the system's, or what the file lacks.
inline QString fileUnreadable(const QString& path, const QString& reason) {
  return QStringLiteral("The file %1 cannot be read: %2").arg(path, reason);
}
inline QString fileUnwritable(const QString& path, const QString& reason) {
  return QStringLiteral("The file %1 could not be written: %2").arg(path, reason);
}

}  // namespace tidewell::sync_text
