/*
 * A modal dialog that edits the scheduler settings: whether the scheduler runs, which feeds it
 * checks, its interval, and what happens when new items are found. The constructor builds and
 * connects the controls, then calls Form_Load. Form_Load translates the dialog, fills lstSources_
 * from the category tree, and loads the saved settings into the other controls and lstSchedule_.
 * Feeds move between the two lists by activation, and each item carries its key, tag and image in
 * item data roles. btnOK_Click validates the choices, writes every control back into
 * context_.settings, and saves before accepting.
 */
#include "scheduler/ui/frmScheduler.h"

#include "app/AppContext.h"
#include "core/ui/DialogButtons.h"
#include "feeddb/CategoryTree.h"
#include "feeddb/FeedType.h"
#include "feeddb/mCategories.h"
#include "l10n/ui/WindowLocalizer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tidewell {

namespace {

// Image 4 and 5 have their own icons; every other value, including unknown ones, gets the RSS
// icon.
QIcon feedIcon(int image) {
  switch (image) {
    case 4: return QIcon(QStringLiteral(":/icons/tree-atom.png"));
    case 5: return QIcon(QStringLiteral(":/icons/tree-podcast.png"));
    default: return QIcon(QStringLiteral(":/icons/tree-rss.png"));
  }
}

QTreeWidget* makeList(QWidget* parent, const char* name) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QLatin1String(name));
  list->setColumnCount(1);
  list->setHeaderLabels({QStringLiteral("Feed Source")});
  list->setRootIsDecorated(false);
  // Several feeds at once (Shift, Ctrl, Ctrl+A), then Enter or a double-click.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setMinimumSize(230, 180);
  list->header()->setStretchLastSection(true);
  return list;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  return label;
}

}  // namespace

frmScheduler::frmScheduler(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("frmScheduler"));
  setWindowTitle(QStringLiteral("Scheduler"));
  setModal(true);

  fmScheduleOpt_ = new QGroupBox(QStringLiteral("Step 1: Enable Scheduler ... "), this);
  fmScheduleOpt_->setObjectName(QStringLiteral("fmScheduleOpt"));
  chkEnableScheduler_ =
      new QCheckBox(QStringLiteral("Enable Scheduled Check of selected Feed Sources."), fmScheduleOpt_);
  chkEnableScheduler_->setObjectName(QStringLiteral("chkEnableScheduler"));
  (new QVBoxLayout(fmScheduleOpt_))->addWidget(chkEnableScheduler_);

  const QString groupTitles[2] = {QStringLiteral("Step 2: Select Feed Sources ... "),
                                  QStringLiteral("Step 3: Configure Scheduler ... ")};
  for (int i = 0; i < 2; ++i) {
    fmContainer_[i] = new QGroupBox(groupTitles[i], this);
    // One name per group: group titles are translated by name alone.
    fmContainer_[i]->setObjectName(QStringLiteral("fmContainer%1").arg(i));
  }

  lstSources_ = makeList(fmContainer_[0], "lstSources");
  // Both lists sit in the Step 2 group, so disabling the scheduler disables them together with
  // their hints.
  lstSchedule_ = makeList(fmContainer_[0], "lstSchedule");
  auto* sources = new QGridLayout(fmContainer_[0]);
  sources->addWidget(lstSources_, 0, 0);
  sources->addWidget(lstSchedule_, 0, 1);
  sources->addWidget(
      makeLabel(fmContainer_[0], "lblSourcesHint", QStringLiteral("Double-click to Add to list of Scheduled Sources.")),
      1, 0);
  sources->addWidget(makeLabel(fmContainer_[0], "lblScheduleHint",
                               QStringLiteral("Double-click to Remove from list of Scheduled Sources.")),
                     1, 1);

  cmbInterval_ = new QComboBox(fmContainer_[1]);
  cmbInterval_->setObjectName(QStringLiteral("cmbInterval"));
  // The combo's index is stored as the interval itself (see fillSchedule and btnOK_Click), so item
  // order must follow intervalTexts.
  cmbInterval_->addItems(mSettings::intervalTexts());
  chkNotify_ = new QCheckBox(QStringLiteral("Show Notification Popup."), fmContainer_[1]);
  chkNotify_->setObjectName(QStringLiteral("chkNotify"));
  chkSound_ = new QCheckBox(QStringLiteral("Play Sound File."), fmContainer_[1]);
  chkSound_->setObjectName(QStringLiteral("chkSound"));
  auto* configure = new QGridLayout(fmContainer_[1]);
  QLabel* lblInterval = makeLabel(fmContainer_[1], "lblInterval", QStringLiteral("Schedule Interval:"));
  // The buddy gives the label's mnemonic, if its translated text has one, a target.
  lblInterval->setBuddy(cmbInterval_);
  configure->addWidget(lblInterval, 0, 0);
  configure->addWidget(cmbInterval_, 1, 0);
  configure->addWidget(makeLabel(fmContainer_[1], "lblNewItems", QStringLiteral("When New Items Found ... ")), 0, 1);
  configure->addWidget(chkNotify_, 1, 1);
  configure->addWidget(chkSound_, 2, 1);
  configure->setColumnStretch(1, 1);
  configure->setHorizontalSpacing(24);

  const DialogButtons dialogButtons = makeDialogButtons(this);
  btnOK_ = dialogButtons.ok;
  btnCancel_ = dialogButtons.cancel;
  QHBoxLayout* buttons = dialogButtons.row;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fmScheduleOpt_);
  layout->addWidget(fmContainer_[0], 1);
  layout->addWidget(fmContainer_[1]);
  layout->addLayout(buttons);
  resize(560, 520);

  connect(chkEnableScheduler_, &QCheckBox::toggled, this, &frmScheduler::chkEnableScheduler_Click);
  connect(chkNotify_, &QCheckBox::toggled, this, &frmScheduler::chkNotify_Click);
  // A double-click, and Return for the keyboard.
  connect(lstSources_, &QTreeWidget::itemActivated, this, &frmScheduler::lstSources_DblClick);
  connect(lstSchedule_, &QTreeWidget::itemActivated, this, &frmScheduler::lstSchedule_DblClick);
  connect(btnOK_, &QPushButton::clicked, this, &frmScheduler::btnOK_Click);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Called last, after every control exists and every signal is connected, because loading drives
  // the click handlers.
  Form_Load();
}

void frmScheduler::Form_Load() {
  WindowLocalizer(context_.languages).ChangeLanguage(this, context_.currentLanguage);
  // The window title is a translated message looked up by the dialog's object name, not a control
  // caption.
  setWindowTitle(context_.languages.getMessages(clsLanguages::captionMessageKey(objectName())));
  lstSources_->setAccessibleName(context_.languages.getMessages(QStringLiteral("MSG_ACC_SOURCES")));
  lstSchedule_->setAccessibleName(context_.languages.getMessages(QStringLiteral("MSG_ACC_SCHEDULED")));
  // List entries are not controls: their translations are looked up here.
  for (int i = 0; i < cmbInterval_->count(); ++i) {
    // A missing translation comes back empty and keeps the English text from intervalTexts.
    const QString text =
        context_.languages.getCaption(clsLanguages::arrayKey(objectName(), cmbInterval_->objectName(), i));
    if (!text.isEmpty()) cmbInterval_->setItemText(i, text);
  }
  fillSources();
  fillSchedule();
}

void frmScheduler::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The single column is kept as wide as the visible area after every resize.
  for (QTreeWidget* list : {lstSources_, lstSchedule_}) list->setColumnWidth(0, list->viewport()->width());
}

QTreeWidgetItem* frmScheduler::addItem(QTreeWidget* list, const QString& key, const QString& text, int image,
                                       const QString& tag) {
  auto* item = new QTreeWidgetItem(list, {text});
  item->setIcon(0, feedIcon(image));
  item->setToolTip(0, tag);
  // Key, tag and image are what lstSources_DblClick copies into the schedule and btnOK_Click
  // saves; the tag also serves as the tooltip.
  item->setData(0, kKeyRole, key);
  item->setData(0, kTagRole, tag);
  item->setData(0, kImageRole, image);
  return item;
}

void frmScheduler::fillSources() {
  lstSources_->clear();
  // The category tree's order: categories by name, each with its feeds.
  CategoryTree tree;
  // The tree is loaded afresh each time the list is filled.
  mCategories(context_.paths, context_.messages).LoadCategories(tree);
  for (const CategoryNode& category : tree.root().children) {
    for (const CategoryNode& feed : category.children) {
      // Only feed nodes directly under a top-level category are listed; categories themselves and
      // deeper nodes are skipped.
      if (CategoryTree::isFeedKey(feed.key)) addItem(lstSources_, feed.key, feed.text, feed.image, feed.tag);
    }
  }
}

void frmScheduler::fillSchedule() {
  mSettings& s = context_.settings;
  // The load result is not checked, and the controls take whatever values s holds afterwards.
  [[maybe_unused]] const Status loaded = s.LoadSchedulerSettings(true);
  chkEnableScheduler_->setChecked(s.schedulerEnabled == 1);
  // An invalid stored interval leaves no item selected (-1), which btnOK_Click refuses while the
  // scheduler is enabled.
  cmbInterval_->setCurrentIndex(mSettings::isValidInterval(s.interval) ? s.interval : -1);
  chkNotify_->setChecked(s.notify == 1);
  chkSound_->setChecked(s.playSound == 1);
  // setChecked raises no toggle when the state is unchanged: set the
  // dependent controls from the boxes whatever they were before.
  chkEnableScheduler_Click();
  chkNotify_Click();
  lstSchedule_->clear();
  for (const ScheduleEntry& entry : s.scheduleList) {
    // Entries without a feed id are not listed, so they are dropped from the settings at the next
    // OK.
    if (entry.feedId.isEmpty()) continue;
    // The stored type code becomes an image number so the row shows its feed's icon; btnOK_Click
    // converts it back.
    addItem(lstSchedule_, entry.feedId, entry.caption, feedTypeImage(feedTypeFromCode(entry.feedType)), entry.url);
  }
}

void frmScheduler::chkEnableScheduler_Click() {
  // Step 2 and Step 3 can be edited only while the scheduler is enabled.
  for (QGroupBox* group : fmContainer_) group->setEnabled(chkEnableScheduler_->isChecked());
}

void frmScheduler::chkNotify_Click() { chkSound_->setEnabled(chkNotify_->isChecked()); }

QList<QTreeWidgetItem*> frmScheduler::chosen(QTreeWidget* list) {
  QList<QTreeWidgetItem*> rows = list->selectedItems();
  // With nothing selected, the current item stands in, such as a row activated by Return after its
  // selection was cleared.
  if (rows.isEmpty() && list->currentItem() != nullptr) rows << list->currentItem();
  // In the list's order, whatever order they were picked in.
  std::sort(rows.begin(), rows.end(), [list](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return list->indexOfTopLevelItem(a) < list->indexOfTopLevelItem(b);
  });
  return rows;
}

void frmScheduler::lstSources_DblClick() {
  const QList<QTreeWidgetItem*> rows = chosen(lstSources_);
  // Nothing happens on an empty list or when no row is chosen.
  if (lstSources_->topLevelItemCount() == 0 || rows.isEmpty()) return;
  bool added = false;
  for (QTreeWidgetItem* selected : rows) {
    const QString key = selected->data(0, kKeyRole).toString();
    bool listed = false;
    // A duplicate is recognised by key, not caption; the scan stops at the first match.
    for (int i = 0; i < lstSchedule_->topLevelItemCount() && !listed; ++i) {
      listed = lstSchedule_->topLevelItem(i)->data(0, kKeyRole).toString() == key;
    }
    if (listed) continue;
    addItem(lstSchedule_, key, selected->text(0), selected->data(0, kImageRole).toInt(),
            selected->data(0, kTagRole).toString());
    added = true;
  }
  // Among several, those already listed are passed over; alone, it is said.
  if (!added) {
    // Shown only when no chosen row was new. For example, choosing three feeds of which one is
    // unlisted adds that one silently.
    context_.messages.showMessage(QStringLiteral("Selected Source is already added to the Schedule List."),
                                  QStringLiteral("Source already in Schedule List!"), MessageIcon::Exclamation);
  }
}

void frmScheduler::lstSchedule_DblClick() {
  const QList<QTreeWidgetItem*> rows = chosen(lstSchedule_);
  if (lstSchedule_->topLevelItemCount() == 0 || rows.isEmpty()) return;
  // A single row is named in the English question; several use the translated MSG_SCH_REMOVEMANY
  // with the count as its argument.
  const QString question = rows.size() == 1
                               ? QStringLiteral("Are you sure you want to Remove \"") + rows.front()->text(0) +
                                     QStringLiteral("\" from Schedule List?")
                               : context_.languages.getMessages(QStringLiteral("MSG_SCH_REMOVEMANY")).arg(rows.size());
  if (!context_.messages.askYesNo(question, QStringLiteral("Remove from Schedule List?"))) return;
  // Each row's index is looked up afresh, because taking out a row shifts those after it. The
  // taken item is then deleted, since takeTopLevelItem gives up the list's ownership.
  for (QTreeWidgetItem* row : rows) delete lstSchedule_->takeTopLevelItem(lstSchedule_->indexOfTopLevelItem(row));
}

void frmScheduler::btnOK_Click() {
  // Disabling only asks for confirmation, and the list and interval are saved as they are, without
  // checks.
  if (!chkEnableScheduler_->isChecked()) {
    if (!context_.messages.askYesNo(QStringLiteral("You've selected to Disable Scheduler. Continue?"),
                                    QStringLiteral("Disable Scheduler?"))) {
      return;
    }
  } else {
    if (lstSchedule_->topLevelItemCount() == 0) {
      context_.messages.showMessage(
          QStringLiteral("You've enabled Scheduler, but no Feed Sources are configured for Scheduled check."),
          QStringLiteral("No Sources Selected!"), MessageIcon::Exclamation);
      return;
    }
    // An index of -1 means no interval was loaded or chosen.
    if (cmbInterval_->currentIndex() < 0) {
      context_.messages.showMessage(QStringLiteral("Please set Schedule Execution Interval."),
                                    QStringLiteral("Execution Frequency?"), MessageIcon::Exclamation);
      cmbInterval_->setFocus();
      return;
    }
  }
  mSettings& s = context_.settings;
  // The list is rebuilt from lstSchedule_ in its row order, so removed rows disappear from the
  // settings.
  s.scheduleList.clear();
  s.schedulerEnabled = chkEnableScheduler_->isChecked() ? 1 : 0;
  // With the scheduler disabled and no interval chosen, this stores -1.
  s.interval = static_cast<qint16>(cmbInterval_->currentIndex());
  s.notify = chkNotify_->isChecked() ? 1 : 0;
  s.playSound = chkSound_->isChecked() ? 1 : 0;
  // soundFile is reset to the default on every save; the dialog offers no choice of file.
  s.soundFile = s.defaultSoundFile();
  for (int i = 0; i < lstSchedule_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lstSchedule_->topLevelItem(i);
    ScheduleEntry entry;
    entry.feedId = item->data(0, kKeyRole).toString();
    // The image number becomes a feed type code again, the reverse of the conversion in
    // fillSchedule.
    entry.feedType = feedTypeCode(feedTypeOfImage(item->data(0, kImageRole).toInt()));
    entry.url = item->data(0, kTagRole).toString();
    entry.caption = item->text(0);
    s.scheduleList.append(entry);
  }
  // On a failed save the dialog stays open, although context_.settings already holds the new
  // values.
  if (!s.SaveSchedulerSettings(true)) return;
  accept();
}

}  // namespace tidewell
