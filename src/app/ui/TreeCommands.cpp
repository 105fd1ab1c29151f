/*
 * Carries out the category and feed commands of the main window's tree, each on the node that is
 * selected when it runs. The category and feed dialogs get reloadTree as their callback; it
 * reloads the tree and gives open viewers' tabs the reloaded names. Deletes ask first, then close
 * the viewers of the feeds involved through FeedTabs, and remove the node only when the database
 * delete reports success. Feeds in an account's part of the tree go to the window's
 * AccountCommands instead of the local dialogs.
 */
#include "app/ui/TreeCommands.h"

#include "app/AppContext.h"
#include "app/ui/AccountCommands.h"
#include "app/ui/AccountUpdates.h"
#include "app/ui/FeedTabs.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "core/ui/Platform.h"
#include "feeddb/mCategories.h"
#include "feeddb/mFeeds.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/frmAddFeed.h"
#include "feeddb/ui/frmCategory.h"
#include "feeds/ui/frmViewFeed.h"

#include <QInputDialog>
#include <QLineEdit>

namespace tidewell {

TreeCommands::TreeCommands(AppContext& context, Platform& platform, frmMain& window, FeedTabs& tabs)
    : context_(context), platform_(platform), window_(window), tabs_(tabs) {}

// This is null while the window has no category tree.
QTreeWidgetItem* TreeCommands::selectedNode() const {
  CategoryTreeWidget* tree = window_.tvCategories();
  return tree ? tree->selectedNode() : nullptr;
}

void TreeCommands::newCategory() {
  frmCategory dialog(
      context_, frmCategory::AddMode, QString(), [this] { reloadTree(); }, &window_);
  platform_.runModal(dialog);
}

void TreeCommands::editCategory() {
  QTreeWidgetItem* node = selectedNode();
  // Only a category node that is not also a feed can be edited or deleted here.
  if (!CategoryTreeWidget::isCategory(node) || CategoryTreeWidget::isFeed(node)) return;
  frmCategory dialog(
      context_, frmCategory::EditMode, node->text(0), [this] { reloadTree(); }, &window_);
  platform_.runModal(dialog);
}

void TreeCommands::deleteCategory() {
  QTreeWidgetItem* node = selectedNode();
  if (!CategoryTreeWidget::isCategory(node) || CategoryTreeWidget::isFeed(node)) return;
  const clsLanguages& l = context_.languages;
  const QString name = node->text(0);
  // The question is built from three message parts, with the category's name between the first two
  // and a blank line before the third.
  const QString prompt = l.getMessages(QStringLiteral("MSG_DELETE1")) + name +
                         l.getMessages(QStringLiteral("MSG_DELETE2")) + QStringLiteral("\r\n\r\n") +
                         l.getMessages(QStringLiteral("MSG_DELETE3"));
  if (!context_.messages.askYesNo(prompt, l.getMessages(QStringLiteral("MSG_DELETE4")) + name)) return;
  QStringList ids;
  // The keys of the category's direct children are collected, which are the feeds whose viewers
  // must close.
  for (int i = 0; i < node->childCount(); ++i) ids << CategoryTreeWidget::keyOf(node->child(i));
  // If any of those viewers stays open, nothing is deleted.
  if (!tabs_.closeViewersOf(ids)) return;
  // The node leaves the tree only when DeleteCategory succeeds. Deleting a QTreeWidgetItem also
  // takes its children and detaches it from the tree.
  if (mCategories(context_.paths, context_.messages).DeleteCategory(name)) delete node;
}

void TreeCommands::reloadTree() {
  CategoryTreeWidget* tree = window_.tvCategories();
  if (tree == nullptr) return;
  // The whole tree is rebuilt from storage before the viewers are matched against it.
  tree->LoadCategories();
  // An edited feed's open viewer takes its new name.
  for (frmViewFeed* viewer : tabs_.viewers()) {
    // Viewers are matched to nodes by feed key. A viewer whose feed has no node after the reload
    // keeps its old name.
    if (QTreeWidgetItem* node = tree->findKey(viewer->FeedID())) tabs_.rename(viewer->FeedID(), node->text(0));
  }
}

void TreeCommands::addFeed() {
  // In an account's part of the tree the account's server subscribes it.
  if (QTreeWidgetItem* node = selectedNode(); CategoryTreeWidget::inAccount(node) && window_.reading() != nullptr) {
    // For a feed node the category is its parent's name; for a category node it is the node's own
    // name.
    const QString category = CategoryTreeWidget::isFeed(node) ? node->parent()->text(0) : node->text(0);
    window_.accounts().newFeed(window_.reading()->accounts()->accountOf(node), category);
    return;
  }
  frmAddFeed dialog(
      context_, platform_, [this] { reloadTree(); }, &window_);
  // The selection is read again here, because the node from the account check is scoped to that
  // if.
  QTreeWidgetItem* node = selectedNode();
  // The dialog's category is preset from the selection: a feed's parent category, or the selected
  // category itself. With anything else selected it keeps the dialog's own default.
  if (CategoryTreeWidget::isFeed(node) && node->parent()) {
    dialog.categoryName = node->parent()->text(0);
  } else if (CategoryTreeWidget::isCategory(node)) {
    dialog.categoryName = node->text(0);
  }
  // Form_Load runs after categoryName is set and before the dialog is shown.
  dialog.Form_Load();
  platform_.runModal(dialog);
  // A new feed shows its counts at once, without waiting for F5.
  if (!dialog.addedFeedId().isEmpty() && window_.reading() != nullptr) {
    window_.reading()->checkNewFeeds({dialog.addedFeedId()});
  }
}

void TreeCommands::editFeed() {
  QTreeWidgetItem* node = selectedNode();
  // Account feeds are not edited with the local dialog.
  if (!CategoryTreeWidget::isFeed(node) || CategoryTreeWidget::inAccount(node)) return;
  const FeedRecord feed = CategoryTreeWidget::recordOf(node);
  frmAddFeed dialog(
      context_, platform_, [this] { reloadTree(); }, &window_);
  // The edit fields are set before Form_Load, in the same order addFeed keeps.
  dialog.EditMode = 1;
  dialog.FeedID = feed.id;
  dialog.categoryName = feed.category;
  dialog.txtChannel()->setText(feed.name);
  dialog.txtURL()->setText(feed.url);
  dialog.Form_Load();
  platform_.runModal(dialog);
  // The feed's own choices may have changed under its open viewer.
  for (frmViewFeed* viewer : tabs_.viewers()) {
    // Feed ids are compared case-insensitively here, so a viewer whose id differs only in case
    // still reloads its options.
    if (viewer->FeedID().compare(feed.id, Qt::CaseInsensitive) == 0) viewer->reloadOptions();
  }
}

void TreeCommands::moveFeed() {
  CategoryTreeWidget* tree = window_.tvCategories();
  QTreeWidgetItem* node = selectedNode();
  if (tree == nullptr || !CategoryTreeWidget::isFeed(node) || !node->parent()) return;
  // An account feed's move goes to the account commands, by the feed's key.
  if (CategoryTreeWidget::inAccount(node)) return window_.accounts().chooseCategoryFor(CategoryTreeWidget::keyOf(node));
  QStringList categories;
  // The list holds every top-level category except the feed's present one. The loop also stops at
  // once when there is no root item.
  for (int i = 0; tree->rootItem() && i < tree->rootItem()->childCount(); ++i) {
    QTreeWidgetItem* category = tree->rootItem()->child(i);
    if (category != node->parent()) categories << category->text(0);
  }
  // With no other category to move to, no dialog is shown.
  if (categories.isEmpty()) return;
  const clsLanguages& l = context_.languages;
  QInputDialog dialog(&window_);
  dialog.setObjectName(QStringLiteral("dlgMoveFeed"));
  dialog.setWindowTitle(l.getMessages(QStringLiteral("MSG_ACC_MOVEFEEDTITLE")));
  dialog.setLabelText(l.getMessages(QStringLiteral("MSG_ACC_MOVEFEED")).arg(node->text(0)));
  dialog.setComboBoxItems(categories);
  // The combo box is not editable, so the chosen text is always one of the listed names.
  dialog.setComboBoxEditable(false);
  if (platform_.runModal(dialog) != QDialog::Accepted) return;
  QTreeWidgetItem* target = nullptr;
  for (int i = 0; i < tree->rootItem()->childCount(); ++i) {
    // If two categories share a name, the last one found is the target.
    if (tree->rootItem()->child(i)->text(0) == dialog.textValue()) target = tree->rootItem()->child(i);
  }
  // The move runs through the tree's own drag-and-drop path. If beginFeedDrag refuses the node,
  // nothing moves.
  if (target == nullptr || !tree->beginFeedDrag(node)) return;
  tree->dropDraggedFeedOn(target);
}

void TreeCommands::deleteFeed() {
  QTreeWidgetItem* node = selectedNode();
  if (!CategoryTreeWidget::isFeed(node) || !node->parent()) return;
  // An account feed is unsubscribed through the account commands rather than deleted here.
  if (CategoryTreeWidget::inAccount(node)) return window_.accounts().unsubscribeFeed(CategoryTreeWidget::keyOf(node));
  const clsLanguages& l = context_.languages;
  const FeedRecord feed = CategoryTreeWidget::recordOf(node);
  // The prompt and its title name the feed, as the category's do.
  const QString prompt = l.getMessages(QStringLiteral("MSG_WND_DELETEFEED")).replace(QStringLiteral("%1"), feed.name);
  if (!context_.messages.askYesNo(prompt, l.getMessages(QStringLiteral("MSG_DELETE4")) + feed.name)) return;
  // Only this feed's viewers need to close. If one stays open, the delete stops here.
  if (!tabs_.closeViewersOf({feed.id})) return;
  // As with categories, the node goes only when DeleteFeed succeeds.
  if (mFeeds(context_.paths, context_.messages).DeleteFeed(feed)) delete node;
}

}  // namespace tidewell
