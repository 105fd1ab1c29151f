#pragma once

#include "feeds/FeedErrors.h"

#include <QHash>
#include <QIcon>
#include <QObject>

class QTreeWidgetItem;

namespace tidewell {

struct AppContext;
class CategoryTreeWidget;

// Marks the feeds whose last check failed, and the accounts whose last sync
// did: their node's picture carries a warning sign, and its tooltip and
// spoken name say why and when. The marks come from FeedErrors.json at start
// and follow each check's and sync's result.
class TreeFailures : public QObject {
  Q_OBJECT

 public:
  TreeFailures(AppContext& context, CategoryTreeWidget& tree);

  // Takes a run's findings: new errors are shown, cleared ones go.
  void apply(const FeedErrorChanges& changes);
  const QHash<QString, FeedError>& errors() const { return errors_; }

  // "Last check failed (time): why", in the current language; "" for a node
  // without an error.
  static QString describe(const QTreeWidgetItem* item, const AppContext& context);
  // A node's picture with the warning sign in its corner.
  static QIcon markedIcon(const QIcon& icon, const QSize& size);

 private:
  void show();

  AppContext& context_;
  CategoryTreeWidget& tree_;
  QHash<QString, FeedError> errors_;
};

}  // namespace tidewell
