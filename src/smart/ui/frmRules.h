#pragma once

#include "query/QueryItem.h"
#include "smart/Rule.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace tidewell {

struct AppContext;

// Tools -> Rules...: the rules in the order they apply to new items; a new
// one is put together below the list (a query, the feeds it is for, its
// actions) and added at the end; the selected one is removed, or applied to
// the items already stored ("Apply to Existing Items Now"). Every change is
// saved to Rules.xml at once.
class frmRules : public QDialog {
  Q_OBJECT

 public:
  // feeds: the subscribed feeds, offered to limit a rule to some of them.
  frmRules(AppContext& context, std::vector<QueryFeed> feeds, QWidget* parent = nullptr);

  QTreeWidget* lstRules() const { return lstRules_; }
  QLineEdit* txtWhen() const { return txtWhen_; }
  QLabel* lblWhenError() const { return lblWhenError_; }
  QListWidget* lstFeeds() const { return lstFeeds_; }
  QCheckBox* chkRead() const { return chkRead_; }
  QCheckBox* chkStar() const { return chkStar_; }
  QCheckBox* chkHide() const { return chkHide_; }
  QCheckBox* chkNotify() const { return chkNotify_; }
  QCheckBox* chkSilence() const { return chkSilence_; }
  QLineEdit* txtLabel() const { return txtLabel_; }
  QPushButton* btnAdd() const { return btnAdd_; }
  QPushButton* btnRemove() const { return btnRemove_; }
  QPushButton* btnApply() const { return btnApply_; }

 public slots:
  void btnAdd_Click();
  void btnRemove_Click();
  void btnApply_Click();

 signals:
  // A rule was applied to stored items: counts and lists may have changed.
  void itemsChanged();

 private:
  void Form_Load();
  void listRules();
  void editorChanged();
  Rule ruleInEditor() const;

  AppContext& context_;
  std::vector<QueryFeed> feeds_;
  std::vector<Rule> rules_;
  QTreeWidget* lstRules_;
  QLineEdit* txtWhen_;
  QLabel* lblWhenError_;
  QListWidget* lstFeeds_;
  QCheckBox* chkRead_;
  QCheckBox* chkStar_;
  QCheckBox* chkHide_;
  QCheckBox* chkNotify_;
  QCheckBox* chkSilence_;
  QLineEdit* txtLabel_;
  QPushButton* btnAdd_;
  QPushButton* btnRemove_;
  QPushButton* btnApply_;
  QPushButton* btnClose_;
  bool applying_ = false;  // a rule is being applied to the stored items
};

}  // namespace tidewell
