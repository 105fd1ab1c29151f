#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class QKeySequenceEdit;
class QPushButton;
class QTreeWidget;

namespace tidewell {

struct AppContext;

// Tools -> Keyboard Shortcuts...: every command of the menus with its key.
// A command is chosen in the list, its new key typed into the box below
// and given with "Set Key" (a key another command has is refused with a
// message), taken away with "Remove Key", and every key goes back to the
// shipped one with "Reset to Defaults". OK writes them to AppCfg.cfg.
class frmShortcuts : public QDialog {
  Q_OBJECT

 public:
  // captions: the menus' text of each command, by its name (CommandKeys).
  frmShortcuts(AppContext& context, const QMap<QString, QString>& captions, QWidget* parent = nullptr);

  QTreeWidget* lstKeys() const { return lstKeys_; }
  QKeySequenceEdit* txtKey() const { return txtKey_; }
  QPushButton* btnSet() const { return btnSet_; }
  QPushButton* btnClear() const { return btnClear_; }
  QPushButton* btnReset() const { return btnReset_; }
  QPushButton* btnOK() const { return btnOK_; }
  const QMap<QString, QString>& keys() const { return keys_; }

  // Chooses a command's row (as a click or the arrow keys do).
  bool select(const QString& command);

 public slots:
  void btnSet_Click();
  void btnClear_Click();
  void btnReset_Click();
  void btnOK_Click();

 protected:
  // Tab, Shift+Tab and Escape in the key box do what they do everywhere
  // (the box would take them as the new key and hold the keyboard there).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  void fillList();
  void clearKey();
  void showKey(const QString& command);
  QString selectedCommand() const;
  QString captionOf(const QString& command) const;

  AppContext& context_;
  QMap<QString, QString> captions_;
  QMap<QString, QString> keys_;
  QTreeWidget* lstKeys_;
  QKeySequenceEdit* txtKey_;
  QPushButton* btnSet_;
  QPushButton* btnClear_;
  QPushButton* btnReset_;
  QPushButton* btnOK_;
  QPushButton* btnCancel_;
};

}  // namespace tidewell
