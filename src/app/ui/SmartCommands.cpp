/*
 * Runs the smart-feed commands of the main window: a node menu built once in the constructor, the
 * smart feed dialog for new and edited feeds, the delete with its question, the rules dialog, and
 * a small labels dialog for the active viewer's current item. Each command that changes something
 * ends in countsChanged, which asks the window's reading controller to refresh the tree's counts.
 * The node menu's Edit and Delete entries act on menuFeed_, which popupNodeMenu sets just before
 * it shows the menu, so a popup has to come before those entries can name a feed.
 */
#include "app/ui/SmartCommands.h"

#include "app/AppContext.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "core/RuntimeError.h"
#include "core/ui/Platform.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/SmartNodes.h"
#include "feeddb/ui/TreeCounts.h"
#include "feeds/ui/ViewerReading.h"
#include "feeds/ui/frmViewFeed.h"
#include "smart/SmartFeedList.h"
#include "smart/ui/frmRules.h"
#include "smart/ui/frmSmartFeed.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tidewell {

// The menu is a child of the window, and its actions are children of the menu, so the window's
// recursive findChildren<QAction*> reaches them. Their object names are what frmMain::commandOf
// turns into key-binding commands.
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
  // The lambdas read menuFeed_ when the entry is triggered, not when it is connected, so they act
  // on the node the menu was last opened on.
  connect(edit, &QAction::triggered, this, [this] { editSmartFeed(menuFeed_); });
  connect(remove, &QAction::triggered, this, [this] { deleteSmartFeed(menuFeed_); });
}

// An empty name is what the dialog is given for a new feed. deleteSmartFeed treats the same empty
// name as nothing to do.
void SmartCommands::newSmartFeed() { editSmartFeed({}); }

void SmartCommands::editSmartFeed(const QString& name) {
  // The dialog gets the tree's query feeds as they are at the moment it opens.
  frmSmartFeed dialog(context_, window_.tvCategories()->queryFeeds(), name, &window_);
  // Counts are refreshed only when the dialog is accepted. A cancelled dialog leaves the tree as
  // it was.
  if (platform_.runModal(dialog) == QDialog::Accepted) countsChanged();
}

void SmartCommands::deleteSmartFeed(const QString& name) {
  // The Smart Feeds root node leaves menuFeed_ empty, and so does any call without a feed name.
  if (name.isEmpty()) return;
  // arg puts the feed's name in place of the message's placeholder.
  const QString question = context_.languages.getMessages(QStringLiteral("MSG_SMART_DELETE")).arg(name);
  if (!context_.messages.askYesNo(question, context_.identity.programName)) return;
  // A SmartFeedList is opened over the smart feed file in the user's paths just for this removal.
  // The Status it returns decides the next step.
  const Status removed = SmartFeedList(context_.paths.file(SmartFeedList::fileName())).remove(name);
  if (!removed) {
    // On failure the error is reported with the source name and code 3, and the counts are left
    // alone.
    reportRuntimeError(context_.messages, QStringLiteral("SmartFeedList"), 3, removed.error());
    return;
  }
  countsChanged();
}

void SmartCommands::openRules() {
  frmRules dialog(context_, window_.tvCategories()->queryFeeds(), &window_);
  // Counts follow each change while the dialog is still open, and are refreshed once more after it
  // closes.
  connect(&dialog, &frmRules::itemsChanged, this, &SmartCommands::countsChanged);
  platform_.runModal(dialog);
  countsChanged();  // a rule's label may have gone with it
}

void SmartCommands::editLabels() {
  frmViewFeed* viewer = window_.activeViewer();
  // Without an active viewer, or with no current item in its list, there is nothing to label.
  QTreeWidgetItem* row = viewer ? viewer->lstItems()->currentItem() : nullptr;
  if (!row) return;
  const auto text = [this](const char* key) { return context_.languages.getMessages(QLatin1String(key)); };
  QDialog dialog(&window_);
  dialog.setObjectName(QStringLiteral("frmLabels"));
  dialog.setWindowTitle(text("CAPTION_FRMLABELS"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(text("MSG_LABELS_PROMPT"), &dialog);
  // The field starts with the item's present labels, joined by ", ".
  auto* labels = new QLineEdit(ViewerReading::labelsOf(row).join(QStringLiteral(", ")), &dialog);
  labels->setObjectName(QStringLiteral("txtLabels"));
  // The buddy lets the prompt's mnemonic move the focus into the field.
  prompt->setBuddy(labels);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(prompt);
  layout->addWidget(labels);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (platform_.runModal(dialog) != QDialog::Accepted) return;
  QStringList chosen;
  // The text is split on commas, and each part has its whitespace collapsed. Empty parts are
  // dropped, and so are case-insensitive repeats, keeping the first spelling. For example, " news,
  // News , ,tech" gives ["news", "tech"]. Input of only commas and spaces gives an empty list,
  // which is still passed on.
  for (const QString& part : labels->text().split(QLatin1Char(','))) {
    const QString label = part.simplified();
    if (!label.isEmpty() && !chosen.contains(label, Qt::CaseInsensitive)) chosen << label;
  }
  // The viewer may have gone while the dialog was open.
  if (window_.activeViewer() == viewer && viewer->lstItems()->currentItem() == row)
    viewer->reading().setLabels(row, chosen);
}

void SmartCommands::popupNodeMenu(QTreeWidgetItem* item, const QPoint& globalPos) {
  // A node counts as smart if it is the Smart Feeds root, by its key, or if it names a smart feed.
  const bool smartNode =
      item && (CategoryTreeWidget::keyOf(item) == SmartNodes::kSmartKey || !SmartNodes::smartFeedOf(item).isEmpty());
  if (!smartNode) return;
  // This is empty on the root node, which leaves only New usable.
  menuFeed_ = SmartNodes::smartFeedOf(item);
  for (QAction* action : nodeMenu_->actions()) {
    // New stays enabled. Edit and Delete are enabled only when a feed was named.
    if (action->objectName() != QLatin1String("mnuSmartNew")) action->setEnabled(!menuFeed_.isEmpty());
  }
  nodeMenu_->popup(globalPos);
}

void SmartCommands::countsChanged() {
  // Before the reading controller exists there are no counts to refresh, so this does nothing.
  if (ReadingController* reading = window_.reading()) reading->counts().refresh();
}

}  // namespace tidewell
