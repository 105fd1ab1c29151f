/*
 * A modal dialog for naming a smart feed and giving its query. The constructor builds the widgets
 * and connects them, then calls Form_Load, which localizes the window, fills both fields when an
 * existing name is being edited, and runs queryChanged once. Each edit of the query reparses it
 * and shows either the matching item counts or the parse error, and it decides whether OK is
 * enabled. OK parses the query again, loads the smart feed list, refuses a name that another entry
 * holds, and either adds a new entry or changes the edited one before accepting.
 */
#include "smart/ui/frmSmartFeed.h"

#include "app/AppContext.h"
#include "core/RuntimeError.h"
#include "core/ui/DialogButtons.h"
#include "feeds/ItemIndex.h"
#include "l10n/ui/WindowLocalizer.h"
#include "query/QueryParser.h"
#include "smart/SmartFeedList.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tidewell {

// feeds_ is kept for the whole life of the dialog because every count in queryChanged is scoped to
// it. editName_ decides between adding and changing in btnOK_Click.
frmSmartFeed::frmSmartFeed(AppContext& context, std::vector<QueryFeed> feeds, const QString& editName, QWidget* parent)
    : QDialog(parent), context_(context), feeds_(std::move(feeds)), editName_(editName) {
  setObjectName(QStringLiteral("frmSmartFeed"));
  setWindowTitle(QStringLiteral("Smart Feed"));
  setModal(true);

  auto* lblName = new QLabel(QStringLiteral("Name:"), this);
  lblName->setObjectName(QStringLiteral("lblName"));
  txtName_ = new QLineEdit(this);
  txtName_->setObjectName(QStringLiteral("txtName"));
  lblName->setBuddy(txtName_);
  auto* lblQuery = new QLabel(QStringLiteral("Query:"), this);
  lblQuery->setObjectName(QStringLiteral("lblQuery"));
  txtQuery_ = new QLineEdit(this);
  txtQuery_->setObjectName(QStringLiteral("txtQuery"));
  txtQuery_->setMinimumWidth(420);
  lblQuery->setBuddy(txtQuery_);
  // Worked out as the query is typed; no caption of their own.
  lblCount_ = new QLabel(this);
  lblCount_->setObjectName(QStringLiteral("lblCount"));
  lblError_ = new QLabel(this);
  lblError_->setObjectName(QStringLiteral("lblQueryError"));
  lblError_->setWordWrap(true);
  // Stays hidden until queryChanged meets a query that does not parse.
  lblError_->hide();

  const DialogButtons dialogButtons = makeDialogButtons(this);
  btnOK_ = dialogButtons.ok;
  btnCancel_ = dialogButtons.cancel;
  auto* form = new QFormLayout;
  form->addRow(lblName, txtName_);
  form->addRow(lblQuery, txtQuery_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(lblCount_);
  layout->addWidget(lblError_);
  layout->addSpacing(8);
  layout->addLayout(dialogButtons.row);

  connect(txtQuery_, &QLineEdit::textChanged, this, &frmSmartFeed::queryChanged);
  // Repeats queryChanged's rule but uses the cached queryValid_, so typing a name never reparses
  // the query. OK is on only when the query parsed and the trimmed name is not empty.
  connect(txtName_, &QLineEdit::textChanged, this,
          [this] { btnOK_->setEnabled(queryValid_ && !txtName_->text().trimmed().isEmpty()); });
  connect(btnOK_, &QPushButton::clicked, this, &frmSmartFeed::btnOK_Click);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Called after the connections so that its setText calls already drive queryChanged and the name
  // check.
  Form_Load();
}

void frmSmartFeed::Form_Load() {
  WindowLocalizer(context_.languages).ChangeLanguage(this, context_.currentLanguage);
  setWindowTitle(context_.languages.getMessages(clsLanguages::captionMessageKey(objectName())));
  // When the list cannot be loaded or has no entry by that name, both fields stay empty and
  // editName_ is kept.
  if (!editName_.isEmpty()) {
    const auto loaded = SmartFeedList(context_.paths.file(SmartFeedList::fileName())).load();
    if (const SmartFeed* feed = loaded ? SmartFeedList::find(loaded.value(), editName_) : nullptr) {
      txtName_->setText(feed->name);
      txtQuery_->setText(feed->query);
    }
  }
  // Needed for a new feed: the query field stays empty, so no textChanged signal fires, and
  // without this call the count label would never be filled.
  queryChanged();
}

void frmSmartFeed::queryChanged() {
  const QueryParse parsed = QueryParser::parse(txtQuery_->text());
  queryValid_ = parsed.ok();
  btnOK_->setEnabled(queryValid_ && !txtName_->text().trimmed().isEmpty());
  if (!parsed.ok()) {
    // What is wrong, in place of a count that would read as "nothing found".
    lblError_->setText(
        parsed.error->message([this](const QString& key) { return context_.languages.getMessages(key); }));
    lblError_->show();
    lblCount_->hide();
    return;
  }
  lblError_->hide();
  QueryScope scope;
  scope.feeds = feeds_;
  // Only the feeds passed to the constructor are in scope. With 3 unread of 10, "%1" becomes 3 and
  // "%2" becomes 10.
  const FeedCounts counts = context_.itemIndex.count(parsed.query, scope);
  lblCount_->setText(context_.languages.getMessages(QStringLiteral("MSG_SMART_COUNT"))
                         .replace(QLatin1String("%1"), QString::number(counts.unread))
                         .replace(QLatin1String("%2"), QString::number(counts.total)));
  lblCount_->show();
}

void frmSmartFeed::btnOK_Click() {
  const SmartFeedList list(context_.paths.file(SmartFeedList::fileName()));
  // simplified also collapses inner runs of whitespace, so "  My   feed " is saved as "My feed".
  // The query is only trimmed.
  const QString name = txtName_->text().simplified();
  const QString query = txtQuery_->text().trimmed();
  // btnOK_Click is a public slot and can run while the button is disabled, so the same checks are
  // made again and the method returns silently.
  if (name.isEmpty() || !QueryParser::parse(query).ok()) return;
  auto loaded = list.load();
  if (!loaded) {
    // Code 1 marks a failed load and code 2, below, a failed save, both under the same source
    // name.
    reportRuntimeError(context_.messages, QStringLiteral("SmartFeedList"), 1, loaded.error());
    return;
  }
  const SmartFeed* other = SmartFeedList::find(loaded.value(), name);
  // A match that is the edited feed itself, compared case-insensitively, does not count as taken,
  // so "News" can be renamed "news".
  if (other && other->name.compare(editName_, Qt::CaseInsensitive) != 0) {
    context_.messages.showMessage(context_.languages.getMessages(QStringLiteral("MSG_SMART_TAKEN")).arg(name),
                                  windowTitle(), MessageIcon::Exclamation);
    txtName_->setFocus();
    txtName_->selectAll();
    return;
  }
  // An empty editName_ adds a new entry. Otherwise the entry under its old name gets the new name
  // and query.
  const Status saved = editName_.isEmpty() ? list.add({name, query}) : list.change(editName_, name, query);
  if (!saved) {
    reportRuntimeError(context_.messages, QStringLiteral("SmartFeedList"), 2, saved.error());
    return;
  }
  accept();
}

}  // namespace tidewell
