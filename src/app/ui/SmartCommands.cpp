#include "app/ui/SmartCommands.h"

#include "app/AppContext.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "core/RuntimeError.h"
#include "core/ui/Platform.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/SmartNodes.h"
#include "feeddb/ui/TreeCounts.h"
#include "smart/SmartFeedList.h"
#include "smart/ui/frmRules.h"
#include "smart/ui/frmSmartFeed.h"

#include <QAction>
#include <QMenu>

namespace tidewell {

SmartCommands::SmartCommands(AppContext& context, Platform& platform, frmMain& window)
    : QObject(&window), context_(context), platform_(platform), window_(window), nodeMenu_(new QMenu(&window)) {
  nodeMenu_->setObjectName(QStringLiteral("mnuSmart"));
  QAction* add = nodeMenu_->addAction(QStringLiteral("New Smart Feed..."));
  add->setObjectName(QStringLiteral("mnuSmartNew"));
  QAction* edit = nodeMenu_->addAction(QStringLiteral("Edit Smart Feed..."));
  edit->setObjectName(QStringLiteral("mnuSmartEdit"));
  QAction* remove = nodeMenu_->addAction(QStringLiteral("Delete Smart Feed"));
  remove->setObjectName(QStringLiteral("mnuSmartDelete"));
  connect(add, &QAction::triggered, this, &SmartCommands::newSmartFeed);
  connect(edit, &QAction::triggered, this, [this] { editSmartFeed(menuFeed_); });
  connect(remove, &QAction::triggered, this, [this] { deleteSmartFeed(menuFeed_); });
}

void SmartCommands::newSmartFeed() { editSmartFeed({}); }

void SmartCommands::editSmartFeed(const QString& name) {
  frmSmartFeed dialog(context_, window_.tvCategories()->queryFeeds(), name, &window_);
  if (platform_.runModal(dialog) == QDialog::Accepted) countsChanged();
}

void SmartCommands::deleteSmartFeed(const QString& name) {
  if (name.isEmpty()) return;
  const QString question = context_.languages.getMessages(QStringLiteral("MSG_SMART_DELETE")).arg(name);
  if (!context_.messages.askYesNo(question, context_.identity.programName)) return;
  const Status removed = SmartFeedList(context_.paths.file(SmartFeedList::fileName())).remove(name);
  if (!removed) {
    reportRuntimeError(context_.messages, QStringLiteral("SmartFeedList"), 3, removed.error());
    return;
  }
  countsChanged();
}

void SmartCommands::openRules() {
  frmRules dialog(context_, window_.tvCategories()->queryFeeds(), &window_);
  connect(&dialog, &frmRules::itemsChanged, this, &SmartCommands::countsChanged);
  platform_.runModal(dialog);
  countsChanged();  // a rule's label may have gone with it
}

void SmartCommands::popupNodeMenu(QTreeWidgetItem* item, const QPoint& globalPos) {
  const bool smartNode =
      item && (CategoryTreeWidget::keyOf(item) == SmartNodes::kSmartKey || !SmartNodes::smartFeedOf(item).isEmpty());
  if (!smartNode) return;
  menuFeed_ = SmartNodes::smartFeedOf(item);
  for (QAction* action : nodeMenu_->actions()) {
    if (action->objectName() != QLatin1String("mnuSmartNew")) action->setEnabled(!menuFeed_.isEmpty());
  }
  nodeMenu_->popup(globalPos);
}

void SmartCommands::countsChanged() {
  if (ReadingController* reading = window_.reading()) reading->counts().refresh();
}

}  // namespace tidewell
