#pragma once

#include "feeds/ItemStore.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <vector>

class QToolButton;

namespace tidewell {

struct AppContext;
class frmMain;

// Marks every item of some feeds read (a feed's, a category's, every
// feed's), then offers to take it back: the status bar says how many items
// were marked and shows Undo for a few seconds, which makes exactly those
// items unread again. Each store is read and written beside the window,
// after what was asked of it before.
class MarkReadUndo : public QObject {
  Q_OBJECT

 public:
  static constexpr int kOfferMs = 10000;

  MarkReadUndo(AppContext& context, frmMain& window);

  void mark(const QStringList& feedIds);
  void undo();
  QToolButton* undoButton() const { return undo_; }
  void retranslate();

 signals:
  // The stores of these feeds were written (counts and open windows follow);
  // undone: by Undo, the items are unread again.
  void storesChanged(const QStringList& feedIds, bool undone);

 private:
  void showStatus(const QString& text);

  AppContext& context_;
  frmMain& window_;
  QToolButton* undo_;
  QTimer offer_;
  // What the last mark changed: per feed, the items that were unread.
  QHash<QString, std::vector<ItemRef>> marked_;
};

}  // namespace tidewell
