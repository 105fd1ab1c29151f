#pragma once

#include <QObject>
#include <QString>

class QMenu;
class QPoint;
class QTreeWidgetItem;

namespace tidewell {

struct AppContext;
class Platform;
class frmMain;

// File -> New Smart Feed..., Tools -> Rules..., and the menu of a smart
// feed's node in the tree (edit, delete); the tree's counts follow every
// change.
class SmartCommands : public QObject {
  Q_OBJECT

 public:
  SmartCommands(AppContext& context, Platform& platform, frmMain& window);

  void newSmartFeed();
  void editSmartFeed(const QString& name);
  void deleteSmartFeed(const QString& name);
  void openRules();
  // The active viewer's selected item: its labels, in a small dialog.
  void editLabels();
  // The menu of a smart feed's (or the Smart Feeds) node.
  void popupNodeMenu(QTreeWidgetItem* item, const QPoint& globalPos);

  QMenu* nodeMenu() const { return nodeMenu_; }

 private:
  void countsChanged();

  AppContext& context_;
  Platform& platform_;
  frmMain& window_;
  QMenu* nodeMenu_;
  QString menuFeed_;  // the smart feed the node menu was opened on
};

}  // namespace tidewell
