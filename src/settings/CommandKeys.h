#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tidewell {

// One command of the main window that can have a key: its control name (the
// export entries with their index, "mnuFeedItemExport0") and the key it is
// shipped with, in Qt's portable form ("Ctrl+F"; "" for none).
struct CommandKey {
  QString command;
  QString shippedKey;
};

// Every such command, in the order of the menus. The item list's own keys
// (next unread, star, mark unread, delete) are among them: they act only
// while the list has the focus, but no two commands may share a key.
class CommandKeys {
 public:
  static const QList<CommandKey>& all();
  static bool known(const QString& command);
  static QString shippedKey(const QString& command);
  // A key as typed by a person or a script ("ctrl+shift+n", "F5", "Del") in
  // the portable form ("Ctrl+Shift+N"); "" stays "" (no key); nullopt when it
  // is not one key.
  static std::optional<QString> normalized(const QString& key);
};

}  // namespace tidewell
