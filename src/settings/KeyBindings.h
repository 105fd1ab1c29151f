#pragma once

#include "core/AppPaths.h"
#include "core/Result.h"

#include <QMap>
#include <QString>

namespace tidewell {

class UserMessages;

// The keys a user chose for the main window's commands (CommandKeys), kept
// in the section "keys" of AppCfg.cfg: "<command>=<key>" in Qt's portable
// form, "" for a command the user took the key from. Only the keys that
// differ from the shipped ones are written; without the section every
// command has its shipped key, and older programs never read it.
class KeyBindings {
 public:
  KeyBindings(const AppPaths& paths, UserMessages& messages);

  // Every command with its key now.
  QMap<QString, QString> keys() const;
  // The command other than command that has key in keys; "" when none has.
  static QString holderOf(const QMap<QString, QString>& keys, const QString& key, const QString& command);
  // Writes the keys (the whole section at once).
  Status save(const QMap<QString, QString>& keys);
  // Every command goes back to its shipped key.
  Status reset();

 private:
  QString configFile_;
  UserMessages& messages_;
};

}  // namespace tidewell
