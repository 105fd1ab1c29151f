/*
 * A modal dialog for the rule list in Rules.xml. listRules reloads the file into rules_ and
 * rebuilds the rows, so row i is rule number i + 1; every add and remove rewrites the file and
 * then calls listRules again. editorChanged parses the query on each edit, shows the parser's
 * message, and enables Add only for a query that parses and is not empty, with at least one
 * action. Apply runs the selected rule over stored items on the index's thread; while that runs,
 * applying_ keeps Apply disabled. When it finishes, the dialog reports the counts on the window's
 * thread and emits itemsChanged.
 */
#include "smart/ui/frmRules.h"

#include "app/AppContext.h"
#include "core/RuntimeError.h"
#include "feeds/ItemIndex.h"
#include "l10n/ui/WindowLocalizer.h"
#include "query/QueryParser.h"
#include "smart/ExistingItems.h"
#include "smart/RuleList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace tidewell {

namespace {

// Sets the object name and returns the widget, so creating and naming fit in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

frmRules::frmRules(AppContext& context, std::vector<QueryFeed> feeds, QWidget* parent)
    : QDialog(parent), context_(context), feeds_(std::move(feeds)) {
  setObjectName(QStringLiteral("frmRules"));
  // An English title only until Form_Load replaces it with the one looked up from the object name.
  setWindowTitle(QStringLiteral("Rules"));
  setModal(true);
  resize(720, 560);

  lstRules_ = named(new QTreeWidget(this), "lstRules");
  lstRules_->setColumnCount(3);
  lstRules_->setHeaderLabels({QStringLiteral("When an item matches"), QStringLiteral("Feeds"), QStringLiteral("Then")});
  lstRules_->setRootIsDecorated(false);
  lstRules_->setAllColumnsShowFocus(true);
  lstRules_->header()->setSectionResizeMode(0, QHeaderView::Stretch);

  auto* editor = named(new QGroupBox(QStringLiteral("New rule"), this), "grpRule");
  auto* lblWhen = named(new QLabel(QStringLiteral("When a new item matches:"), editor), "lblWhen");
  txtWhen_ = named(new QLineEdit(editor), "txtWhen");
  lblWhen->setBuddy(txtWhen_);
  lblWhenError_ = named(new QLabel(editor), "lblWhenError");
  lblWhenError_->setWordWrap(true);
  lblWhenError_->hide();
  auto* lblFeeds = named(new QLabel(QStringLiteral("In these feeds (none ticked: every feed):"), editor), "lblFeeds");
  lstFeeds_ = named(new QListWidget(editor), "lstFeeds");
  lblFeeds->setBuddy(lstFeeds_);
  for (const QueryFeed& feed : feeds_) {
    auto* row = new QListWidgetItem(feed.name, lstFeeds_);
    // The row shows the feed's name but keeps its id in UserRole, which ruleInEditor reads back
    // into Rule::feeds.
    row->setData(Qt::UserRole, feed.id);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
  }
  chkRead_ = named(new QCheckBox(QStringLiteral("Mark it read"), editor), "chkRead");
  chkStar_ = named(new QCheckBox(QStringLiteral("Star it"), editor), "chkStar");
  chkHide_ = named(new QCheckBox(QStringLiteral("Hide it (never a starred item)"), editor), "chkHide");
  chkNotify_ =
      named(new QCheckBox(QStringLiteral("Announce it, also when its feed is not announced"), editor), "chkNotify");
  chkSilence_ = named(new QCheckBox(QStringLiteral("Do not announce it"), editor), "chkSilence");
  auto* lblLabel = named(new QLabel(QStringLiteral("Add the label:"), editor), "lblLabel");
  txtLabel_ = named(new QLineEdit(editor), "txtLabel");
  lblLabel->setBuddy(txtLabel_);
  btnAdd_ = named(new QPushButton(QStringLiteral("Add Rule"), editor), "btnAdd");

  auto* grid = new QGridLayout(editor);
  grid->addWidget(lblWhen, 0, 0, 1, 2);
  grid->addWidget(txtWhen_, 1, 0, 1, 2);
  grid->addWidget(lblWhenError_, 2, 0, 1, 2);
  grid->addWidget(lblFeeds, 3, 0);
  // The feed list spans rows 4 to 10, beside the column of checkboxes, the label field and the Add
  // button.
  grid->addWidget(lstFeeds_, 4, 0, 7, 1);
  grid->addWidget(chkRead_, 4, 1);
  grid->addWidget(chkStar_, 5, 1);
  grid->addWidget(chkHide_, 6, 1);
  grid->addWidget(chkNotify_, 7, 1);
  grid->addWidget(chkSilence_, 8, 1);
  grid->addWidget(lblLabel, 9, 1);
  grid->addWidget(txtLabel_, 10, 1);
  grid->addWidget(btnAdd_, 11, 1, Qt::AlignRight);

  btnRemove_ = named(new QPushButton(QStringLiteral("Remove"), this), "btnRemove");
  btnApply_ = named(new QPushButton(QStringLiteral("Apply to Existing Items Now"), this), "btnApply");
  btnClose_ = named(new QPushButton(QStringLiteral("Close"), this), "btnClose");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnRemove_);
  buttons->addWidget(btnApply_);
  buttons->addStretch(1);
  buttons->addWidget(btnClose_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lstRules_, 1);
  layout->addLayout(buttons);
  layout->addWidget(editor);

  connect(txtWhen_, &QLineEdit::textChanged, this, &frmRules::editorChanged);
  connect(txtLabel_, &QLineEdit::textChanged, this, &frmRules::editorChanged);
  // Any change to a checkbox, including those made by the mutual-exclusion handlers and by
  // clearing after Add, re-evaluates the Add button.
  for (QCheckBox* box : {chkRead_, chkStar_, chkHide_, chkNotify_, chkSilence_}) {
    connect(box, &QCheckBox::toggled, this, &frmRules::editorChanged);
  }
  // Announced and not announced at once says nothing.
  connect(chkNotify_, &QCheckBox::toggled, this, [this](bool on) {
    // Unticking the other box emits toggled(false), which its own handler ignores, so the two
    // handlers do not loop.
    if (on) chkSilence_->setChecked(false);
  });
  connect(chkSilence_, &QCheckBox::toggled, this, [this](bool on) {
    if (on) chkNotify_->setChecked(false);
  });
  connect(lstRules_, &QTreeWidget::itemSelectionChanged, this, [this] {
    // A current item can exist without being selected, so both conditions are tested.
    const bool selected = lstRules_->currentItem() != nullptr && lstRules_->currentItem()->isSelected();
    btnRemove_->setEnabled(selected);
    // Apply stays disabled while a rule is being applied, even when a row is selected.
    btnApply_->setEnabled(selected && !applying_);
  });
  connect(btnAdd_, &QPushButton::clicked, this, &frmRules::btnAdd_Click);
  connect(btnRemove_, &QPushButton::clicked, this, &frmRules::btnRemove_Click);
  connect(btnApply_, &QPushButton::clicked, this, &frmRules::btnApply_Click);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);
  // Called last, once every widget and connection exists, because loading fills the list and sets
  // the buttons.
  Form_Load();
}

void frmRules::Form_Load() {
  // The window's texts are localized first; the caption then comes from a message key derived from
  // the object name.
  WindowLocalizer(context_.languages).ChangeLanguage(this, context_.currentLanguage);
  setWindowTitle(context_.languages.getMessages(clsLanguages::captionMessageKey(objectName())));
  // editorChanged runs after the list is filled, so Add starts in the state that matches the empty
  // editor.
  listRules();
  editorChanged();
}

void frmRules::listRules() {
  const auto loaded = RuleList(context_.paths.file(RuleList::fileName())).load();
  // A load failure is reported, and the list is shown empty.
  if (!loaded) reportRuntimeError(context_.messages, QStringLiteral("RuleList"), 1, loaded.error());
  // rules_ follows the rows, which Remove and Apply depend on to turn a row into a rule.
  rules_ = loaded ? loaded.value() : std::vector<Rule>();
  lstRules_->clear();
  for (const Rule& rule : rules_) {
    QStringList feeds;
    for (const QString& id : rule.feeds) {
      QString name = id;
      // An id with no matching subscribed feed is shown as the raw id; ids are compared here with
      // case.
      for (const QueryFeed& feed : feeds_) {
        if (feed.id == id) name = feed.name;
      }
      feeds << name;
    }
    QStringList actions;
    for (const RuleAction& action : rule.actions) actions << action.text();
    lstRules_->addTopLevelItem(new QTreeWidgetItem(
        QStringList{rule.when, feeds.join(QStringLiteral(", ")), actions.join(QStringLiteral(", "))}));
  }
  // clear removes the selection without updating these buttons, so they are disabled here.
  btnRemove_->setEnabled(false);
  btnApply_->setEnabled(false);
}

Rule frmRules::ruleInEditor() const {
  Rule rule;
  rule.when = txtWhen_->text().trimmed();
  for (int i = 0; i < lstFeeds_->count(); ++i) {
    if (lstFeeds_->item(i)->checkState() == Qt::Checked)
      rule.feeds << lstFeeds_->item(i)->data(Qt::UserRole).toString();
  }
  // Actions are added in this fixed order, then the label; the dereference depends on each of
  // these five texts parsing.
  const std::pair<QCheckBox*, const char*> boxes[] = {
      {chkRead_, "read"}, {chkStar_, "star"}, {chkHide_, "hide"}, {chkNotify_, "notify"}, {chkSilence_, "no-notify"}};
  for (const auto& [box, action] : boxes) {
    if (box->isChecked()) rule.actions.push_back(*RuleAction::parse(QLatin1String(action)));
  }
  // A blank label is ignored; a label text that RuleAction::parse rejects is dropped.
  if (!txtLabel_->text().simplified().isEmpty()) {
    if (const auto label = RuleAction::parse(QStringLiteral("label:") + txtLabel_->text())) {
      rule.actions.push_back(*label);
    }
  }
  return rule;
}

void frmRules::editorChanged() {
  // Runs on every keystroke; the error is turned into text through the language lookup callback.
  const QueryParse parsed = QueryParser::parse(txtWhen_->text());
  if (parsed.ok()) {
    lblWhenError_->hide();
  } else {
    lblWhenError_->setText(
        parsed.error->message([this](const QString& key) { return context_.languages.getMessages(key); }));
    lblWhenError_->show();
  }
  // A rule needs a query that is one, and something to do.
  btnAdd_->setEnabled(parsed.ok() && !parsed.query.isEmpty() && !ruleInEditor().actions.empty());
}

void frmRules::btnAdd_Click() {
  const Rule rule = ruleInEditor();
  // The slot is public, so the editor is checked again rather than relying on Add being enabled.
  if (!QueryParser::parse(rule.when).ok() || rule.actions.empty()) return;
  if (const Status added = RuleList(context_.paths.file(RuleList::fileName())).add(rule); !added) {
    reportRuntimeError(context_.messages, QStringLiteral("RuleList"), 2, added.error());
    return;
  }
  // Clearing the fields and boxes fires editorChanged, which disables Add until a new rule is
  // entered.
  txtWhen_->clear();
  txtLabel_->clear();
  for (QCheckBox* box : {chkRead_, chkStar_, chkHide_, chkNotify_, chkSilence_}) box->setChecked(false);
  for (int i = 0; i < lstFeeds_->count(); ++i) lstFeeds_->item(i)->setCheckState(Qt::Unchecked);
  listRules();
  // add appends the rule, so after reloading, the new rule is the last row and gets selected.
  lstRules_->setCurrentItem(lstRules_->topLevelItem(lstRules_->topLevelItemCount() - 1));
}

void frmRules::btnRemove_Click() {
  const int row = lstRules_->indexOfTopLevelItem(lstRules_->currentItem());
  // indexOfTopLevelItem returns -1 when there is no current item.
  if (row < 0) return;
  // RuleList counts from 1, so row 0 is rule 1.
  if (const Status removed = RuleList(context_.paths.file(RuleList::fileName())).remove(row + 1); !removed) {
    reportRuntimeError(context_.messages, QStringLiteral("RuleList"), 3, removed.error());
  }
  // The list is reloaded even after a failure, so it shows what the file now holds.
  listRules();
}

void frmRules::btnApply_Click() {
  const int row = lstRules_->indexOfTopLevelItem(lstRules_->currentItem());
  // The row must still match an entry in rules_, the list loaded with the rows.
  if (row < 0 || row >= static_cast<int>(rules_.size())) return;
  // The rule goes by the index: it must hold what the stores hold now. Both
  // reading every store and writing those the rule changes happen on the
  // index's own thread; the window stays with the user meanwhile.
  QStringList ids;
  // Every subscribed feed is synced, because the rule's query may match in any of them.
  for (const QueryFeed& feed : feeds_) ids << feed.id;
  applying_ = true;
  btnApply_->setEnabled(false);
  // Shared between the two lambdas: the work writes it on the index's thread, and the completion
  // reads it afterwards on the window's thread.
  auto outcome = std::make_shared<ExistingItems::Outcome>();
  ItemIndex& index = context_.itemIndex;
  index.later(
      [&index, paths = context_.paths, feeds = feeds_, rule = rules_[static_cast<size_t>(row)], ids, outcome] {
        index.sync(ids);
        *outcome = ExistingItems(paths, index, feeds).apply(rule);
      },
      this,
      [this, outcome] {
        applying_ = false;
        // Apply is enabled again only if a row is still selected once the work is done.
        btnApply_->setEnabled(lstRules_->currentItem() != nullptr && lstRules_->currentItem()->isSelected());
        // In MSG_RULE_APPLIED, %1 is replaced by the number of items matched and %2 by the number
        // changed.
        context_.messages.showMessage(context_.languages.getMessages(QStringLiteral("MSG_RULE_APPLIED"))
                                          .replace(QLatin1String("%1"), QString::number(outcome->matched))
                                          .replace(QLatin1String("%2"), QString::number(outcome->changed)),
                                      context_.languages.getMessages(QStringLiteral("MSG_WND_DONE")),
                                      MessageIcon::Information);
        // Tells the owner that marks, labels or hidden states in the store may have changed.
        emit itemsChanged();
      });
}

}  // namespace tidewell
