/*
 * A modal dialog listing each command of CommandKeys with its key; set, remove and reset change
 * only the working copy keys_, which OK alone saves. The constructor builds the list, the key box
 * and the buttons, then calls Form_Load, which localises the window, loads the saved bindings
 * through KeyBindings and fills the rows. Each row keeps its command name under kCommandRole, and
 * selectedCommand, showKey and select find rows by that name. Set refuses a key another command
 * holds; Cancel or Escape drop every change.
 */
#include "app/ui/frmShortcuts.h"

#include "app/AppContext.h"
#include "core/ui/DialogButtons.h"
#include "l10n/ui/WindowLocalizer.h"
#include "settings/CommandKeys.h"
#include "settings/KeyBindings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tidewell {

namespace {

// Column 0 shows the caption but stores the command name under kCommandRole; lookups use the name,
// never the caption.
enum Column { ColCommand = 0, ColKey = 1 };
constexpr int kCommandRole = Qt::UserRole;

}  // namespace

// captions maps command names to the menus' text, which captionOf tries first; the English title
// set here is replaced in Form_Load.
frmShortcuts::frmShortcuts(AppContext& context, const QMap<QString, QString>& captions, QWidget* parent)
    : QDialog(parent), context_(context), captions_(captions) {
  setObjectName(QStringLiteral("frmShortcuts"));
  setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
  setModal(true);

  lstKeys_ = new QTreeWidget(this);
  lstKeys_->setObjectName(QStringLiteral("lstKeys"));
  lstKeys_->setColumnCount(2);
  lstKeys_->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Key")});
  lstKeys_->setRootIsDecorated(false);
  lstKeys_->setUniformRowHeights(true);
  lstKeys_->setAllColumnsShowFocus(true);
  lstKeys_->setSelectionMode(QAbstractItemView::SingleSelection);
  lstKeys_->header()->setStretchLastSection(false);
  lstKeys_->header()->setSectionResizeMode(ColCommand, QHeaderView::Stretch);
  lstKeys_->header()->resizeSection(ColKey, 150);
  lstKeys_->setMinimumSize(460, 320);

  auto* lblKey = new QLabel(QStringLiteral("New key:"), this);
  lblKey->setObjectName(QStringLiteral("lblKey"));
  txtKey_ = new QKeySequenceEdit(this);
  txtKey_->setObjectName(QStringLiteral("txtKey"));
  lblKey->setBuddy(txtKey_);
  // The filter stops Escape and Tab from being recorded as keys: Escape cancels the dialog and Tab
  // moves focus.
  txtKey_->installEventFilter(this);
  btnSet_ = new QPushButton(QStringLiteral("Set Key"), this);
  btnSet_->setObjectName(QStringLiteral("btnSet"));
  btnClear_ = new QPushButton(QStringLiteral("Remove Key"), this);
  btnClear_->setObjectName(QStringLiteral("btnClear"));
  btnReset_ = new QPushButton(QStringLiteral("Reset to Defaults"), this);
  btnReset_->setObjectName(QStringLiteral("btnReset"));
  auto* keyRow = new QHBoxLayout;
  keyRow->addWidget(lblKey);
  keyRow->addWidget(txtKey_, 1);
  keyRow->addWidget(btnSet_);
  keyRow->addWidget(btnClear_);

  const DialogButtons dialogButtons = makeDialogButtons(this);
  btnOK_ = dialogButtons.ok;
  btnCancel_ = dialogButtons.cancel;
  // The key box takes Return as a key: OK is no default button here.
  btnOK_->setDefault(false);
  btnOK_->setAutoDefault(false);
  // Reset goes at the start of the dialog's button row.
  dialogButtons.row->insertWidget(0, btnReset_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lstKeys_, 1);
  layout->addLayout(keyRow);
  layout->addSpacing(8);
  layout->addLayout(dialogButtons.row);

  // Moving to another row clears a key typed for the previous one, so Set cannot apply it to the
  // new row.
  connect(lstKeys_, &QTreeWidget::currentItemChanged, this, &frmShortcuts::clearKey);
  connect(btnSet_, &QPushButton::clicked, this, &frmShortcuts::btnSet_Click);
  connect(btnClear_, &QPushButton::clicked, this, &frmShortcuts::btnClear_Click);
  connect(btnReset_, &QPushButton::clicked, this, &frmShortcuts::btnReset_Click);
  connect(btnOK_, &QPushButton::clicked, this, &frmShortcuts::btnOK_Click);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Runs once every widget and connection exists; its setCurrentItem fires currentItemChanged and
  // so clearKey.
  Form_Load();
}

bool frmShortcuts::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtKey_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      // Tab without Shift moves forward; Shift+Tab or Backtab moves back.
      focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void frmShortcuts::Form_Load() {
  WindowLocalizer(context_.languages).ChangeLanguage(this, context_.currentLanguage);
  setWindowTitle(context_.languages.getMessages(clsLanguages::captionMessageKey(objectName())));
  lstKeys_->setAccessibleName(windowTitle());
  // The line edit inside the key box may not be found, hence the check; its name is the label's
  // text without the colon, "New key:" giving "New key".
  if (auto* line = txtKey_->findChild<QLineEdit*>()) {
    line->setAccessibleName(findChild<QLabel*>(QStringLiteral("lblKey"))->text().remove(QLatin1Char(':')));
  }
  // keys_ is a working copy of the saved bindings; nothing below touches the saved file until OK.
  keys_ = KeyBindings(context_.paths, context_.messages).keys();
  fillList();
  if (lstKeys_->topLevelItemCount() > 0) lstKeys_->setCurrentItem(lstKeys_->topLevelItem(0));
}

void frmShortcuts::clearKey() {
  txtKey_->clear();
  // The box's own line would show Qt's untranslated hint: the caption
  // beside the box says what it is for.
  if (auto* line = txtKey_->findChild<QLineEdit*>()) line->setPlaceholderText(QString());
}

QString frmShortcuts::captionOf(const QString& command) const {
  // The menus' own text, else the caption the language gives the entry.
  QString caption = captions_.value(command);
  // Order of lookup: the menus' text, then the language caption keyed "frmMain_" plus the command,
  // then the bare command name; "&" is removed so "&Search" reads "Search".
  if (caption.isEmpty()) caption = context_.languages.getCaption(QStringLiteral("frmMain_") + command);
  if (caption.isEmpty()) caption = command;
  caption.remove(QLatin1Char('&'));
  return caption.trimmed();
}

void frmShortcuts::fillList() {
  lstKeys_->clear();
  // One row per CommandKeys entry, in its order; showKey finds the row just added by its command
  // name.
  for (const CommandKey& entry : CommandKeys::all()) {
    auto* row = new QTreeWidgetItem(lstKeys_);
    row->setText(ColCommand, captionOf(entry.command));
    row->setData(ColCommand, kCommandRole, entry.command);
    showKey(entry.command);
  }
}

void frmShortcuts::showKey(const QString& command) {
  for (int i = 0; i < lstKeys_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = lstKeys_->topLevelItem(i);
    if (row->data(ColCommand, kCommandRole).toString() != command) continue;
    const QString key = keys_.value(command);
    // Keys are stored as PortableText and shown as NativeText; an empty key gives an empty
    // sequence and an empty cell.
    row->setText(ColKey, QKeySequence(key, QKeySequence::PortableText).toString(QKeySequence::NativeText));
    // An empty cell is still something a screen reader can say.
    row->setData(ColKey, Qt::AccessibleTextRole,
                 key.isEmpty() ? context_.languages.getMessages(QStringLiteral("MSG_KEY_NONE")) : QString());
  }
}

QString frmShortcuts::selectedCommand() const {
  const QTreeWidgetItem* row = lstKeys_->currentItem();
  return row ? row->data(ColCommand, kCommandRole).toString() : QString();
}

// false when no row holds the command; the current row then stays as it was.
bool frmShortcuts::select(const QString& command) {
  for (int i = 0; i < lstKeys_->topLevelItemCount(); ++i) {
    if (lstKeys_->topLevelItem(i)->data(ColCommand, kCommandRole).toString() == command) {
      lstKeys_->setCurrentItem(lstKeys_->topLevelItem(i));
      return true;
    }
  }
  return false;
}

void frmShortcuts::btnSet_Click() {
  const QString command = selectedCommand();
  if (command.isEmpty() || txtKey_->keySequence().isEmpty()) return;
  // Only the first chord is kept: a typed Ctrl+K, Ctrl+D becomes Ctrl+K.
  const QKeySequence typed(txtKey_->keySequence()[0]);
  const QString key = typed.toString(QKeySequence::PortableText);
  const QString holder = KeyBindings::holderOf(keys_, key, command);
  // A non-empty holder means another command has this key: nothing changes and the box keeps focus
  // for another key.
  if (!holder.isEmpty()) {
    const clsLanguages& l = context_.languages;
    context_.messages.showMessage(l.getMessages(QStringLiteral("MSG_KEY_CONFLICT"))
                                      .arg(typed.toString(QKeySequence::NativeText), captionOf(holder)),
                                  l.getMessages(QStringLiteral("MSG_KEY_CONFLICTTITLE")), MessageIcon::Exclamation);
    txtKey_->setFocus();
    return;
  }
  // insert replaces the command's previous key in the copy.
  keys_.insert(command, key);
  showKey(command);
  clearKey();
  lstKeys_->setFocus();
}

void frmShortcuts::btnClear_Click() {
  const QString command = selectedCommand();
  if (command.isEmpty()) return;
  // The key becomes an empty string, which showKey shows as an empty cell read out as
  // MSG_KEY_NONE.
  keys_.insert(command, QString());
  showKey(command);
}

void frmShortcuts::btnReset_Click() {
  const QString command = selectedCommand();
  // Every command gets its shipped key, in the copy only; the selection, lost by fillList's clear,
  // is restored by name.
  for (const CommandKey& entry : CommandKeys::all()) keys_.insert(entry.command, entry.shippedKey);
  fillList();
  select(command);
}

void frmShortcuts::btnOK_Click() {
  // A failed save keeps the dialog open with its edits, so the user can try again or cancel.
  if (!KeyBindings(context_.paths, context_.messages).save(keys_)) return;
  accept();
}

}  // namespace tidewell
