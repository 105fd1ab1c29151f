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
// the new account follows at once) and Edit Account..., and on an account's
// nodes a menu with Update Account, Edit Account..., New Feed... and Remove
// Account (which asks first and removes only the local copy), and on its
// feeds Move to..., Unsubscribe... and Rename (which the server does not
// allow its API's clients, so it stays disabled). Subscribing, unsubscribing
// and moving are done on the server, asynchronously (AccountUpdates::change);
// what the server refuses is said through the messages.
class AccountCommands : public QObject {
  Q_OBJECT

 public:
  AccountCommands(AppContext& context, Platform& platform, frmMain& window, FeedTabs& tabs);

  void addAccount();
  // File -> Edit Account...: the selected node's account, else the only one.
  void editSelectedAccount();
  void editAccount(const QString& accountId);
  // The menu of a node in an account's part of the tree; other nodes are left alone.
  void popupNodeMenu(QTreeWidgetItem* item, const QPoint& globalPos);
  void removeAccount(const QString& accountId);
  // New Feed... on the account's nodes: its address and one of the account's
  // categories (category: the one offered first, by title).
  void newFeed(const QString& accountId, const QString& category);
  // Asks, then unsubscribes the account's feed on the server.
  void unsubscribeFeed(const QString& feedId);
  // Asks for another of the account's categories, then moves the feed there.
  void chooseCategoryFor(const QString& feedId);
  // Moves the account's feed to the category titled category ("" for none) on the server.
  void moveFeed(const QString& feedId, const QString& category);
  // A feed dropped on a category node of its account.
  void feedDropped(const QString& feedId, const QString& categoryKey);
  void retranslate();

  QMenu* nodeMenu() const { return menu_; }

 private:
  void failed(const QString& titleKey, const QString& description);
  void treeChanged();

  AppContext& context_;
  Platform& platform_;
  frmMain& window_;
  FeedTabs& tabs_;
  QMenu* menu_;
  QAction* update_;
  QAction* edit_;
  QAction* newFeed_;
  QAction* move_;
  QAction* unsubscribe_;
  QAction* rename_;
  QAction* remove_;
  QString menuAccount_;
  QString menuFeed_;      // the feed node's id; "" on other nodes
  QString menuCategory_;  // the category the node is in, by title
};

}  // namespace tidewell
