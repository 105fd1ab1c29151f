/*
 * Drives the smart-feed and rules dialogs against a fixture home that holds two feeds' stored
 * items. Harness writes three dated items into two item stores and then syncs the item index, so
 * the dialogs' counts and rule runs see them. The first test types queries and checks the count
 * label, the error label and the OK button. It then marks an item read through FeedReading, saves,
 * refuses a duplicate name and edits an entry by name. The second test builds a rule, checks its
 * validation, then adds, applies and removes it, reading the saved rule list back after each
 * change.
 */
#include "app/AppContext.h"
#include "feeds/FeedReading.h"
#include "feeds/ItemIndex.h"
#include "feeds/ItemStore.h"
#include "smart/RuleList.h"
#include "smart/SmartFeedList.h"
#include "smart/ui/frmRules.h"
#include "smart/ui/frmSmartFeed.h"
#include "support/AppFixture.h"
#include "support/FeedBuilder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using namespace tidewell;
using tidewell::test::AppFixture;

namespace {

// Feed ids used as item-store keys, in feeds() and in a saved rule's feed list.
const QString kGazette = QStringLiteral("33333333-0000-0000-0000-000000000001");
const QString kRadio = QStringLiteral("33333333-0000-0000-0000-000000000002");

// Puts the body before the day to suit the table entries; the link, and so the id, come from the
// title alone.
FeedItem item(const QString& title, const QString& body, int day) { return test::datedItem(title, day, body); }

struct Harness : AppFixture {
  Harness() {
    // The dialog texts compared below are English, so the language is fixed before any window is
    // built.
    context.userStore.setUserValue("Settings", "Language", "English");
    // The Gazette gets "Fog warning" and "Harbour works", and Radio gets "Foghorn podcast"; they
    // are merged before sync so the index counts all three.
    merge(kGazette, {item(QStringLiteral("Fog warning"), QStringLiteral("Thick fog at the harbour"), 4),
                     item(QStringLiteral("Harbour works"), QStringLiteral("The quay is closed"), 3)});
    merge(kRadio, {item(QStringLiteral("Foghorn podcast"), QStringLiteral("Episode 3"), 5)});
    context.itemIndex.sync({kGazette, kRadio});
  }
  void merge(const QString& feed, const FeedItems& items) {
    const ItemStore store(home.paths().itemStore(feed));
    store.MergeNewItems(items);
  }
  // The list handed to both dialogs; its titles are what the rules table shows, such as "Coastal
  // Gazette" for kGazette.
  std::vector<QueryFeed> feeds() const {
    return {{kGazette, QStringLiteral("Coastal Gazette"), QStringLiteral("News")},
            {kRadio, QStringLiteral("Radio"), QStringLiteral("Audio")}};
  }
  QString smartFeeds() const { return QString::fromUtf8(home.read(SmartFeedList::fileName())); }
};

}  // namespace

class SmartWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void smartFeedCountsWhileTheQueryIsTyped() {
    Harness h;
    frmSmartFeed dialog(h.context, h.feeds());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Smart Feed"));
    QVERIFY(!dialog.btnOK()->isEnabled());  // no name yet
    dialog.txtName()->setText(QStringLiteral("Foggy"));
    struct Case {
      const char* query;
      const char* count;  // "" when the query is not one
      const char* error;
    };
    // Worked cases: "fog*" hits Fog warning and Foghorn podcast (2); excluding radio leaves only
    // Fog warning (1); the stray ")" is the 17th character of "fog* -feed:radio)"; an empty query
    // counts all three items; "fog OR title:harbour" hits Fog warning and Harbour works (2).
    const Case cases[] = {
        {"fog*", "2 unread of 2 items", ""},
        {"fog* -feed:radio", "1 unread of 1 items", ""},
        {"fog* -feed:radio)", "", "The parenthesis at character 17 closes nothing."},
        {"", "3 unread of 3 items", ""},
        {"fog OR title:harbour", "2 unread of 2 items", ""},
    };
    for (const Case& c : cases) {
      dialog.txtQuery()->setText(QString::fromUtf8(c.query));
      // An empty count string means the label must be hidden, and an empty error string means OK
      // must be enabled.
      QCOMPARE(dialog.lblCount()->isVisibleTo(&dialog), *c.count != '\0');
      QCOMPARE(dialog.lblQueryError()->isVisibleTo(&dialog), *c.error != '\0');
      if (*c.count) QCOMPARE(dialog.lblCount()->text(), QString::fromUtf8(c.count));
      if (*c.error) QCOMPARE(dialog.lblQueryError()->text(), QString::fromUtf8(c.error));
      QCOMPARE(dialog.btnOK()->isEnabled(), *c.error == '\0');
    }
    // What a viewer's read mark does: the count follows the index.
    QVERIFY(FeedReading(h.context.paths, h.context.itemIndex, h.messages)
                .SetRead(kGazette, ItemRef::fromLink(QStringLiteral("http://example.org/Fog warning")), true));
    // The trailing space makes the text differ from the last case so the dialog recounts; the
    // stored query checked below has no trailing space. Fog warning is now read, hence 1 unread of
    // 2.
    dialog.txtQuery()->setText(QStringLiteral("fog OR title:harbour "));
    QCOMPARE(dialog.lblCount()->text(), QStringLiteral("1 unread of 2 items"));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.btnOK()->click();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(h.smartFeeds().contains(QStringLiteral("<smart name=\"Foggy\">fog OR title:harbour</smart>")));

    // A name in use is refused with its message; an edit may keep its own name.
    frmSmartFeed second(h.context, h.feeds());
    // "FOGGY" clashes with the saved "Foggy", so names are compared without regard to case.
    second.txtName()->setText(QStringLiteral("FOGGY"));
    second.txtQuery()->setText(QStringLiteral("quay"));
    second.btnOK()->click();
    QCOMPARE(h.messages.texts(), QStringList{QStringLiteral("A smart feed named \"FOGGY\" exists already.")});
    QCOMPARE(h.messages.titles(), QStringList{QStringLiteral("Smart Feed")});
    // The refused dialog must not have been accepted.
    QVERIFY(second.isVisible() || second.result() != QDialog::Accepted);
    // Opening by "foggy" loads the entry saved as "Foggy"; renaming it replaces that entry instead
    // of adding a second one.
    frmSmartFeed edit(h.context, h.feeds(), QStringLiteral("foggy"));
    QCOMPARE(edit.txtQuery()->text(), QStringLiteral("fog OR title:harbour"));
    edit.txtName()->setText(QStringLiteral("Foggy harbour"));
    edit.txtQuery()->setText(QStringLiteral("fog harbour"));
    edit.btnOK()->click();
    QCOMPARE(edit.result(), int(QDialog::Accepted));
    QVERIFY(h.smartFeeds().contains(QStringLiteral("<smart name=\"Foggy harbour\">fog harbour</smart>")));
    QVERIFY(!h.smartFeeds().contains(QStringLiteral("\"Foggy\"")));
  }

  void rulesAreAddedAppliedAndRemoved() {
    Harness h;
    frmRules dialog(h.context, h.feeds());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Rules"));
    // One row for each entry of feeds().
    QCOMPARE(dialog.lstFeeds()->count(), 2);
    dialog.txtWhen()->setText(QStringLiteral("fog"));
    // A query alone does not enable Add; an action and a checked feed are also needed, as the next
    // lines supply.
    QVERIFY(!dialog.btnAdd()->isEnabled());  // nothing to do yet
    dialog.chkRead()->setChecked(true);
    dialog.txtLabel()->setText(QStringLiteral("Weather"));
    dialog.lstFeeds()->item(0)->setCheckState(Qt::Checked);
    QVERIFY(dialog.btnAdd()->isEnabled());
    dialog.chkNotify()->setChecked(true);
    dialog.chkSilence()->setChecked(true);
    // Checking silence unchecks notify, so at most one of the two is ever set.
    QVERIFY(!dialog.chkNotify()->isChecked());  // one or the other
    dialog.chkSilence()->setChecked(false);
    dialog.txtWhen()->setText(QStringLiteral("fog)"));
    QVERIFY(dialog.lblWhenError()->isVisibleTo(&dialog));
    // The ")" in "fog)" is the 4th character.
    QCOMPARE(dialog.lblWhenError()->text(), QStringLiteral("The parenthesis at character 4 closes nothing."));
    QVERIFY(!dialog.btnAdd()->isEnabled());
    dialog.txtWhen()->setText(QStringLiteral("fog"));
    dialog.btnAdd()->click();
    QCOMPARE(dialog.lstRules()->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = dialog.lstRules()->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("fog"));
    QCOMPARE(row->text(1), QStringLiteral("Coastal Gazette"));
    // Columns are query, feed titles and actions in a fixed order.
    QCOMPARE(row->text(2), QStringLiteral("read, label:Weather"));
    const auto saved = RuleList(h.home.file(RuleList::fileName())).load();
    QVERIFY(saved && saved.value().size() == 1 && saved.value().front().feeds == QStringList{kGazette});
    // The inputs are cleared after an add.
    QVERIFY(dialog.txtWhen()->text().isEmpty());  // ready for the next

    // Applied to the stored items: the Gazette's foggy item, not the Radio's foghorn.
    dialog.lstRules()->setCurrentItem(dialog.lstRules()->topLevelItem(0));
    QVERIFY(dialog.btnApply()->isEnabled());
    QSignalSpy changed(&dialog, &frmRules::itemsChanged);
    // Only the selected rule runs, and only on its own feeds.
    dialog.btnApply()->click();
    // The stores are read and written beside the window; the button waits for the answer.
    QVERIFY(!dialog.btnApply()->isEnabled());
    // The button stays disabled until itemsChanged arrives from the background run.
    QVERIFY(changed.wait());
    QVERIFY(dialog.btnApply()->isEnabled());
    // Of the Gazette's two items only Fog warning contains "fog", so it is the one match, and
    // marking it read changes it; Radio's Foghorn is outside the rule.
    QCOMPARE(h.messages.texts(), QStringList{QStringLiteral("1 items matched the rule, 1 of them changed.")});
    QCOMPARE(h.messages.titles(), QStringList{QStringLiteral("Done!")});
    // Gazette unread drops from 2 to 1, and the Weather label becomes the single label in the
    // index.
    QCOMPARE(h.context.itemIndex.counts(kGazette).unread, 1);
    QCOMPARE(h.context.itemIndex.labelCounts().size(), size_t(1));

    dialog.btnRemove()->click();
    QCOMPARE(dialog.lstRules()->topLevelItemCount(), 0);
    // The removal is written to the rule file as well as the table.
    QVERIFY(RuleList(h.home.file(RuleList::fileName())).load().value().empty());
  }
};

QTEST_MAIN(SmartWindowsTest)
#include "SmartWindowsTest.moc"
