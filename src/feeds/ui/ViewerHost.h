#pragma once

#include "query/QueryItem.h"

#include <QKeySequence>
#include <QString>

#include <vector>

class QPoint;

namespace tidewell {

// What a feed viewer needs of the main window that hosts it.
class ViewerHost {
 public:
  virtual ~ViewerHost() = default;

  // The tab strip shows the viewer's new caption.
  virtual void refreshTabs() = 0;
  // An item was clicked: sending it by e-mail becomes possible.
  virtual void enableSendByEmail() = 0;
  // The item menu, with its "show" entry as default.
  virtual void popupItemMenu(const QPoint& globalPos) = 0;
  // The e-mail settings dialog (modal).
  virtual void showEmailSettings() = 0;
  // The send dialog (modal) for one item.
  virtual void sendItemByEmail(const QString& channelName, const QString& title, const QString& link,
                               const QString& description) = 0;
  // Space or N found no unread item below the selection: the next feed with
  // unread items is opened at its first one.
  virtual void nextUnreadAfter(const QString& feedId) { (void)feedId; }
  // Delete in the list: the item menu's delete, with its question.
  virtual void deleteSelectedItem() {}
  // L in the list: the selected item's labels, to change.
  virtual void editSelectedLabels() {}
  // A feed's name as the tree shows it (a smart feed's rows name their feed).
  virtual QString feedName(const QString& feedId) const { return feedId; }
  // The subscribed feeds with their names and categories, for feed: and category:.
  virtual std::vector<QueryFeed> queryFeeds() const { return {}; }
  // The item list's own command a key stands for: "next" (next unread),
  // "star", "unread", "labels" or "delete"; "" for none. A host whose user chooses
  // the keys answers with them; others with the keys the program ships.
  virtual QString listCommandFor(const QKeySequence& key) const {
    if (key == QKeySequence(Qt::Key_N)) return QStringLiteral("next");
    if (key == QKeySequence(Qt::Key_S)) return QStringLiteral("star");
    if (key == QKeySequence(Qt::Key_U)) return QStringLiteral("unread");
    if (key == QKeySequence(Qt::Key_L)) return QStringLiteral("labels");
    if (key == QKeySequence(QKeySequence::Delete)) return QStringLiteral("delete");
    return {};
  }
};

}  // namespace tidewell
