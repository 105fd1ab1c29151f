#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QPoint;
class QTreeWidgetItem;

namespace tidewell {

struct AppContext;
class FeedTabs;
class Platform;
class frmMain;

// The accounts' commands in the window: File -> Add Account... (a sync of
// the new account follows at once), and on an account's node in the tree a
// menu with Update Account and Remove Account (which asks first and removes
// only the local copy).
class AccountCommands : public QObject {
  Q_OBJECT

 public:
  AccountCommands(AppContext& context, Platform& platform, frmMain& window, FeedTabs& tabs);

  void addAccount();
  // The menu of a node in an account's part of the tree; other nodes are left alone.
  void popupNodeMenu(QTreeWidgetItem* item, const QPoint& globalPos);
  void removeAccount(const QString& accountId);
  void retranslate();

  QMenu* nodeMenu() const { return menu_; }

 private:
  AppContext& context_;
  Platform& platform_;
  frmMain& window_;
  FeedTabs& tabs_;
  QMenu* menu_;
  QAction* update_;
  QAction* remove_;
  QString menuAccount_;
};

}  // namespace tidewell
