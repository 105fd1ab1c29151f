/*
 * Builds the node menu for an account's part of the category tree and carries out the account
 * commands behind it and behind the File menu. popupNodeMenu stores the clicked node's account,
 * feed and category in menuAccount_, menuFeed_ and menuCategory_. The menu's actions read those
 * fields when triggered, so a popup must come before any of them fires. Commands that change
 * subscriptions go through the reading controller's account queue and finish in a callback, which
 * either reports the server's refusal or reloads the tree, counts and viewers. Each command reads
 * account data fresh from the accounts file instead of keeping it in a member.
 */
#include "app/ui/AccountCommands.h"

#include "app/AppContext.h"
#include "app/ui/AccountUpdates.h"
#include "app/ui/FeedTabs.h"
#include "app/ui/MainMenus.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "core/ui/Platform.h"
#include "feeddb/CategoryTree.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/TreeCounts.h"
#include "feeddb/ui/TreeFailures.h"
#include "feeds/ItemIndex.h"
#include "feeds/ui/ViewerReading.h"
#include "feeds/ui/frmViewFeed.h"
#include "sync/AccountActions.h"
#include "sync/AccountFailures.h"
#include "sync/AccountSetup.h"
#include "sync/AccountsFile.h"
#include "sync/ui/frmAccountFeed.h"
#include "sync/ui/frmAddAccount.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>

#include <optional>

namespace tidewell {

namespace {

// The account holding the local feed, copied out of a fresh read.
std::optional<Account> accountOfFeed(const AppPaths& paths, const QString& feedId) {
  // A failed load gives an empty list, so the feed then has no account and the result is nullopt.
  const std::vector<Account> accounts = AccountsFile(paths).load().valueOr({});
  const Account* account = AccountsFile::ofFeed(accounts, feedId);
  // The pointer refers into the local vector, which dies on return, so the account is copied into
  // the optional.
  return account != nullptr ? std::optional<Account>(*account) : std::nullopt;
}

}  // namespace

// Both this object and the menu have the window as parent, so Qt deletes them along with it.
AccountCommands::AccountCommands(AppContext& context, Platform& platform, frmMain& window, FeedTabs& tabs)
    : QObject(&window),
      context_(context),
      platform_(platform),
      window_(window),
      tabs_(tabs),
      menu_(new QMenu(&window)) {
  menu_->setObjectName(QStringLiteral("mnuAccount"));
  // Each action starts with empty text and gets its caption from retranslate at the end of the
  // constructor; the object names let the actions be found by name.
  auto add = [this](const char* name) {
    QAction* action = menu_->addAction(QString());
    action->setObjectName(QLatin1String(name));
    return action;
  };
  update_ = add("mnuAccountUpdate");
  edit_ = add("mnuAccountEdit");
  newFeed_ = add("mnuAccountNewFeed");
  move_ = add("mnuAccountMoveFeed");
  unsubscribe_ = add("mnuAccountUnsubscribe");
  // Tiny Tiny RSS gives its API's clients no way to rename a feed: the entry
  // says so rather than being missing.
  rename_ = add("mnuAccountRenameFeed");
  rename_->setEnabled(false);
  remove_ = add("mnuAccountRemove");
  // Every handler reads the fields that popupNodeMenu last set, so it acts on the node that was
  // right-clicked most recently.
  connect(update_, &QAction::triggered, this, [this] {
    // Only the menu's account is put in the list to update; with no reading controller the click
    // does nothing.
    if (ReadingController* reading = window_.reading()) reading->updateFeeds({}, {menuAccount_});
  });
  connect(edit_, &QAction::triggered, this, [this] { editAccount(menuAccount_); });
  connect(newFeed_, &QAction::triggered, this, [this] { newFeed(menuAccount_, menuCategory_); });
  connect(move_, &QAction::triggered, this, [this] { chooseCategoryFor(menuFeed_); });
  connect(unsubscribe_, &QAction::triggered, this, [this] { unsubscribeFeed(menuFeed_); });
  connect(remove_, &QAction::triggered, this, [this] { removeAccount(menuAccount_); });
  // An account's feed dropped on a tree node takes the same route as Move to..., through
  // feedDropped.
  connect(window_.tvCategories(), &CategoryTreeWidget::accountFeedDropped, this, &AccountCommands::feedDropped);
  // File -> Edit Account... has an account to edit only once one is added.
  MainMenus& menus = window_.menus();
  // The check runs each time the File menu opens, so the entry follows accounts added or removed
  // since the last time.
  connect(menus.mnuFile, &QMenu::aboutToShow, this, [this, &menus] {
    menus.mnuFileEditAccount->setEnabled(window_.reading() != nullptr &&
                                         !window_.reading()->accounts()->allAccounts().isEmpty());
  });
  retranslate();
}

void AccountCommands::retranslate() {
  const clsLanguages& l = context_.languages;
  update_->setText(l.getMessages(QStringLiteral("MSG_ACCOUNT_UPDATE")));
  edit_->setText(l.getMessages(QStringLiteral("MSG_ACCOUNT_EDIT")));
  newFeed_->setText(l.getMessages(QStringLiteral("MSG_ACCOUNT_NEWFEED")));
  move_->setText(l.getMessages(QStringLiteral("MSG_ACCOUNT_MOVEFEED")));
  unsubscribe_->setText(l.getMessages(QStringLiteral("MSG_ACCOUNT_UNSUBSCRIBE")));
  rename_->setText(l.getMessages(QStringLiteral("MSG_ACCOUNT_RENAMEFEED")));
  remove_->setText(l.getMessages(QStringLiteral("MSG_ACCOUNT_REMOVE")));
}

void AccountCommands::addAccount() {
  frmAddAccount dialog(context_, &window_);
  platform_.runModal(dialog);
  // An empty id means the dialog closed without adding an account, so nothing is reloaded or
  // synced.
  if (dialog.addedAccountId().isEmpty()) return;
  window_.tvCategories()->LoadCategories();
  // Its feeds and articles come with its first sync.
  if (ReadingController* reading = window_.reading()) reading->updateFeeds({}, {dialog.addedAccountId()});
}

void AccountCommands::editSelectedAccount() {
  ReadingController* reading = window_.reading();
  if (reading == nullptr) return;
  QString account = reading->accounts()->accountOf(window_.tvCategories()->selectedNode());
  const QStringList all = reading->accounts()->allAccounts();
  // When the selection lies outside every account, the fallback applies only if exactly one
  // account exists; with two or more, nothing opens.
  if (account.isEmpty() && all.size() == 1) account = all.first();
  if (!account.isEmpty()) editAccount(account);
}

void AccountCommands::editAccount(const QString& accountId) {
  frmAddAccount dialog(context_, accountId, &window_);
  platform_.runModal(dialog);
  // Its new name shows in the tree; its address and user serve the next sync.
  if (!dialog.addedAccountId().isEmpty()) window_.tvCategories()->LoadCategories();
}

void AccountCommands::popupNodeMenu(QTreeWidgetItem* item, const QPoint& globalPos) {
  ReadingController* reading = window_.reading();
  if (reading == nullptr) return;
  // The fields are overwritten before the check, so a click outside any account leaves
  // menuAccount_ empty and shows no menu.
  menuAccount_ = reading->accounts()->accountOf(item);
  if (menuAccount_.isEmpty()) return;
  const bool feed = CategoryTreeWidget::isFeed(item);
  menuFeed_ = feed ? CategoryTreeWidget::keyOf(item) : QString();
  menuCategory_.clear();
  // A feed's category is its parent node's caption; any other node that is not the account node is
  // a category itself, and the account node leaves the category empty.
  if (feed && item->parent()) menuCategory_ = item->parent()->text(0);
  if (!feed && !CategoryTreeWidget::isAccount(item)) menuCategory_ = item->text(0);
  // Move, Unsubscribe and Rename apply only to feeds, so they are hidden on account and category
  // nodes.
  move_->setVisible(feed);
  unsubscribe_->setVisible(feed);
  rename_->setVisible(feed);
  menu_->popup(globalPos);
}

void AccountCommands::removeAccount(const QString& accountId) {
  const std::vector<Account> accounts = AccountsFile(context_.paths).load().valueOr({});
  const Account* account = AccountsFile::byId(accounts, accountId);
  ReadingController* reading = window_.reading();
  // If the id is not in the file or there is no reading controller, the command ends before the
  // user is asked.
  if (account == nullptr || reading == nullptr) return;
  const clsLanguages& l = context_.languages;
  if (!context_.messages.askYesNo(l.getMessages(QStringLiteral("MSG_ACCOUNT_REMOVEASK")).arg(account->name),
                                  l.getMessages(QStringLiteral("MSG_ACCOUNT_REMOVETITLE")))) {
    return;
  }
  // Not while a sync writes its files.
  if (reading->updating() || reading->accounts()->isRunning()) {
    // If status panel 1 does not exist, the refusal is not shown anywhere.
    if (QLabel* panel = window_.statusPanel(1)) panel->setText(l.getMessages(QStringLiteral("MSG_IDX_UPDATEBUSY")));
    return;
  }
  // The feed ids are gathered from the account before it is removed; they are used to close
  // viewers and to forget index entries.
  QStringList feeds;
  for (const AccountFeed& feed : account->feeds) feeds << feed.id;
  // A busy viewer that refuses to close stops the removal before anything is deleted.
  if (!tabs_.closeViewersOf(feeds)) return;
  const Status removed = AccountSetup::remove(context_.paths, &context_.keyring, accountId);
  // A failed removal is reported, and the index, the failure marks and the tree below are updated
  // in either case.
  if (!removed) {
    context_.messages.showMessage(removed.error().description, l.getMessages(QStringLiteral("MSG_ACCOUNT_REMOVETITLE")),
                                  MessageIcon::Exclamation);
  }
  for (const QString& feed : feeds) context_.itemIndex.forget(feed);
  // Removes the account's failure mark from the tree and from the stored marks.
  reading->failures().apply(AccountFailures::forget(accountId));
  window_.tvCategories()->LoadCategories();
}

// The description is run through the language table's translate, while the title is looked up by
// its message key.
void AccountCommands::failed(const QString& titleKey, const QString& description) {
  const clsLanguages& l = context_.languages;
  context_.messages.showMessage(l.translate(description), l.getMessages(titleKey), MessageIcon::Exclamation);
}

// Reloads the tree and recounts articles after a change made on the server.
void AccountCommands::treeChanged() {
  window_.tvCategories()->LoadCategories();
  if (ReadingController* reading = window_.reading()) reading->counts().refresh();
}

void AccountCommands::newFeed(const QString& accountId, const QString& category) {
  ReadingController* reading = window_.reading();
  // The command ends here if the account id is empty, as on a node outside any account, or if
  // there is no reading controller.
  if (accountId.isEmpty() || reading == nullptr) return;
  frmAccountFeed dialog(context_, accountId, category, &window_);
  if (platform_.runModal(dialog) != QDialog::Accepted) return;
  // The address and chosen category are copied out of the dialog before it goes out of scope,
  // because the queued work captures these copies.
  const QString url = dialog.url();
  const QString chosen = dialog.category();
  reading->accounts()->change(
      accountId, [url, chosen](AccountActions& actions) { actions.subscribe(url, chosen); },
      [this, accountId](const ErrorInfo& error, const QString&) {
        // A nonzero error number means the server refused; the message is shown and no sync
        // follows.
        if (error.number != 0) return failed(QStringLiteral("MSG_ACCOUNT_SUBSCRIBEFAILED"), error.description);
        // The account's sync brings the feed into the tree with its articles.
        if (ReadingController* again = window_.reading()) again->updateFeeds({}, {accountId});
      });
}

void AccountCommands::unsubscribeFeed(const QString& feedId) {
  ReadingController* reading = window_.reading();
  const std::optional<Account> account = accountOfFeed(context_.paths, feedId);
  if (!account || reading == nullptr) return;
  const clsLanguages& l = context_.languages;
  const AccountFeed* feed = account->feed(feedId);
  if (!context_.messages.askYesNo(
          l.getMessages(QStringLiteral("MSG_ACCOUNT_UNSUBSCRIBEASK")).arg(feed->title, account->name),
          l.getMessages(QStringLiteral("MSG_ACCOUNT_UNSUBSCRIBE")))) {
    return;
  }
  // The feed's viewer closes before the server is asked, and a busy viewer that refuses cancels
  // the unsubscribe.
  if (!tabs_.closeViewersOf({feedId})) return;
  reading->accounts()->change(
      account->id, [feedId](AccountActions& actions) { actions.unsubscribe(feedId); },
      [this, feedId](const ErrorInfo& error, const QString&) {
        if (error.number != 0) return failed(QStringLiteral("MSG_ACCOUNT_UNSUBSCRIBEFAILED"), error.description);
        // Only after the server agrees are the feed's index entries forgotten and the tree
        // reloaded.
        context_.itemIndex.forget(feedId);
        treeChanged();
      });
}

void AccountCommands::chooseCategoryFor(const QString& feedId) {
  const std::optional<Account> account = accountOfFeed(context_.paths, feedId);
  if (!account) return;
  const AccountFeed* feed = account->feed(feedId);
  // The account's other categories by title, and none when it is in one.
  const clsLanguages& l = context_.languages;
  const QString none = l.getMessages(QStringLiteral("MSG_IDX_ACCOUNTNOCATEGORY"));
  const QString current = account->categoryTitle(feed->categoryId);
  // For categories News and Tech with the feed in News, the list is the none entry followed by
  // Tech; with the feed in no category, it is News and Tech without the none entry.
  QStringList titles;
  if (!current.isEmpty()) titles << none;
  for (const AccountCategory& category : account->categories) {
    if (!category.title.isEmpty() && category.title != current) titles << category.title;
  }
  // With no other titled category and no current one, there is nothing to choose, so no dialog
  // opens.
  if (titles.isEmpty()) return;
  QInputDialog dialog(&window_);
  dialog.setObjectName(QStringLiteral("dlgMoveAccountFeed"));
  dialog.setWindowTitle(l.getMessages(QStringLiteral("MSG_ACC_MOVEFEEDTITLE")));
  dialog.setLabelText(l.getMessages(QStringLiteral("MSG_ACC_MOVEFEED")).arg(feed->title));
  dialog.setComboBoxItems(titles);
  // The combo box is not editable, so only a listed title can come back.
  dialog.setComboBoxEditable(false);
  if (platform_.runModal(dialog) != QDialog::Accepted) return;
  const QString chosen = dialog.textValue();
  // The none entry becomes an empty category; the check on current is needed because that entry is
  // offered only when current is non-empty, so a category titled like it is otherwise passed as
  // itself.
  moveFeed(feedId, chosen == none && !current.isEmpty() ? QString() : chosen);
}

void AccountCommands::moveFeed(const QString& feedId, const QString& category) {
  ReadingController* reading = window_.reading();
  const std::optional<Account> account = accountOfFeed(context_.paths, feedId);
  if (!account || reading == nullptr) return;
  // The move runs through the account queue; category is a title, or empty for no category.
  reading->accounts()->change(
      account->id, [feedId, category](AccountActions& actions) { actions.move(feedId, category); },
      [this, feedId](const ErrorInfo& error, const QString&) {
        if (error.number != 0) return failed(QStringLiteral("MSG_ACCOUNT_MOVEFAILED"), error.description);
        treeChanged();
        // After the tree is rebuilt, open viewers of the moved feed reload their stored articles.
        for (frmViewFeed* viewer : window_.viewers()) {
          if (viewer->FeedID() == feedId) viewer->reading().reloadStored();
        }
      });
}

void AccountCommands::feedDropped(const QString& feedId, const QString& categoryKey) {
  const std::optional<Account> account = accountOfFeed(context_.paths, feedId);
  if (!account) return;
  // The drop target is known only by its tree key, so each category's key is built and compared,
  // and the first match gives the title that moveFeed expects.
  for (const AccountCategory& category : account->categories) {
    if (CategoryTree::accountCategoryKey(account->id, category.remoteId) == categoryKey) {
      return moveFeed(feedId, category.title);
    }
  }
  // The node of the feeds in no category.
  moveFeed(feedId, QString());
}

}  // namespace tidewell
