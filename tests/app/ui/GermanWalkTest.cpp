#include "app/AppContext.h"
#include "app/ui/MainMenus.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmSearch.h"
#include "core/clsMD5.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/TreeCounts.h"
#include "feeds/ItemStore.h"
#include "feeds/ui/frmViewFeed.h"
#include "l10n/ui/frmLanguage.h"
#include "scheduler/ui/DesktopNotifier.h"
#include "scheduler/ui/frmNotification.h"
#include "support/TempHome.h"
#include "support/ui/MainWindowHarness.h"
#include "support/ui/ViewerLoad.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QtTest>

using namespace tidewell;
using tidewell::test::MainWindowHarness;
using tidewell::test::TempHome;

namespace {

const QString kGazette = MainWindowHarness::feedId(1);

FeedItem item(const QString& title, int day) {
  FeedItem it;
  it.title = title;
  it.description = QStringLiteral("Hafen");
  it.link = QStringLiteral("http://example.org/") + QString::fromLatin1(QUrl::toPercentEncoding(title));
  it.id = clsMD5().GetMD5(it.link);
  it.day = QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
  it.month = QStringLiteral("Dec");
  it.year = QStringLiteral("2026");
  it.time = QStringLiteral("07:30:00");
  return it;
}

// The entries of a group of the shipped localization file, key -> text.
QHash<QString, QString> group(const QString& text, const QString& language) {
  QHash<QString, QString> items;
  const qsizetype name =
      text.indexOf(QStringLiteral("<LANGUAGE_NAME>") + language + QStringLiteral("</LANGUAGE_NAME>"));
  const qsizetype end = text.indexOf(QStringLiteral("</TRANSLATION_ITEMS>"), name);
  static const QRegularExpression entry(QStringLiteral("^\\s*<([A-Za-z0-9_]+)>(.*)</\\1>\\s*$"));
  for (const QString& line : text.mid(name, end - name).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = entry.match(line.trimmed());
    if (m.hasMatch()) items.insert(m.captured(1), m.captured(2));
  }
  return items;
}

// Every English text that has a German entry of its own, as a pattern over a
// whole shown text ("%1" stands for anything).
QList<QRegularExpression> englishWithGerman() {
  QFile file(TempHome::sourceDir() + QStringLiteral("/data/Localization.txt"));
  if (!file.open(QIODevice::ReadOnly)) qFatal("no Localization.txt");
  const QString text = QString::fromUtf8(file.readAll());
  const QHash<QString, QString> english = group(text, QStringLiteral("English"));
  const QHash<QString, QString> german = group(text, QStringLiteral("Deutsch"));
  // A word German uses too ("Feed") is no leftover wherever it shows.
  QSet<QString> germanTexts;
  for (const QString& text : german) germanTexts.insert(QString(text).remove(QLatin1Char('&')).simplified());
  QList<QRegularExpression> patterns;
  QSet<QString> seen;
  for (auto it = english.cbegin(); it != english.cend(); ++it) {
    const QString shown = QString(it.value()).remove(QLatin1Char('&')).simplified();
    const QString translated = QString(german.value(it.key())).remove(QLatin1Char('&')).simplified();
    if (translated.isEmpty() || translated == shown || seen.contains(shown) || germanTexts.contains(shown)) continue;
    // Texts without a word of letters, or only placeholders, say nothing.
    if (!QString(shown)
             .remove(QRegularExpression(QStringLiteral("%\\d")))
             .contains(QRegularExpression("[A-Za-z]{3}"))) {
      continue;
    }
    seen.insert(shown);
    QString pattern = QRegularExpression::escape(shown);
    pattern.replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral(".+"));
    patterns << QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"));
  }
  return patterns;
}

void put(QStringList& out, const QString& where, QString text) {
  text.remove(QLatin1Char('&'));
  text = text.simplified();
  if (!text.isEmpty()) out << where + QStringLiteral(" = ") + text;
}

// What a window shows: captions, buttons, hints, headers, rows, list lines,
// menu entries with their keys.
void collect(QWidget* widget, const QString& path, QStringList& out) {
  if (widget->isWindow()) put(out, path + QStringLiteral(":title"), widget->windowTitle());
  if (auto* label = qobject_cast<QLabel*>(widget)) put(out, path, label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    put(out, path, button->text());
    put(out, path + QStringLiteral(":tip"), button->toolTip());
  }
  if (auto* box = qobject_cast<QGroupBox*>(widget)) put(out, path, box->title());
  if (auto* line = qobject_cast<QLineEdit*>(widget)) put(out, path + QStringLiteral(":hint"), line->placeholderText());
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    for (int i = 0; i < combo->count(); ++i) put(out, path, combo->itemText(i));
  }
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    for (int i = 0; i < list->count(); ++i) put(out, path, list->item(i)->text());
  }
  if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
    for (int c = 0; c < tree->columnCount(); ++c) {
      if (!tree->isColumnHidden(c)) put(out, path + QStringLiteral(":header"), tree->headerItem()->text(c));
    }
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      for (int c = 0; c < tree->columnCount(); ++c) {
        if (!tree->isColumnHidden(c)) put(out, path + QStringLiteral(":row"), (*it)->text(c));
      }
      put(out, path + QStringLiteral(":tip"), (*it)->toolTip(0));
    }
  }
  if (auto* menu = qobject_cast<QMenu*>(widget)) put(out, path, menu->title());
  for (QAction* action : widget->actions()) {
    if (action->isSeparator()) continue;
    put(out, path + QStringLiteral(":") + action->objectName(), action->text());
    put(out, path + QStringLiteral(":") + action->objectName() + QStringLiteral(":key"),
        action->shortcut().toString(QKeySequence::NativeText));
  }
  for (QObject* child : widget->children()) {
    if (auto* sub = qobject_cast<QWidget*>(child)) collect(sub, path + QLatin1Char('/') + sub->objectName(), out);
  }
}

}  // namespace

class GermanWalkTest : public QObject {
  Q_OBJECT

 private slots:
  // The program in German, with a feed open, its items sorted by title, the
  // search window, a question and the new-items pop-up: no text they show
  // is an English text that has a German entry, Qt's own words (Yes, No,
  // key names) are German, dates use German month and day names, and titles
  // sort as German readers expect.
  void everyWindowSpeaksGerman() {
    MainWindowHarness h({{"Hafen", "Küstenzeitung", kGazette, "http://127.0.0.1:1/zeitung.xml"}},
                        QStringLiteral("Deutsch"));
    ItemStore(h.context.paths.itemStore(kGazette))
        .MergeNewItems({item(QStringLiteral("Zander"), 5), item(QStringLiteral("Ufer"), 4),
                        item(QStringLiteral("Über"), 3), item(QStringLiteral("Apfel"), 2),
                        item(QStringLiteral("Ähre"), 1)});
    h.window->OpenFeedWindow(QStringLiteral("Küstenzeitung"), kGazette, "http://127.0.0.1:1/zeitung.xml", FeedType::RSS,
                             false);
    frmViewFeed* viewer = h.window->activeViewer();
    QVERIFY(viewer && test::loadFeedAndWait(*viewer, true));
    viewer->sortByHeader(frmViewFeed::ColTitle);
    QTreeWidget* list = viewer->lstItems();
    if (list->header()->sortIndicatorOrder() != Qt::AscendingOrder) viewer->sortByHeader(frmViewFeed::ColTitle);
    QStringList titles;
    for (int i = 0; i < list->topLevelItemCount(); ++i) titles << list->topLevelItem(i)->text(frmViewFeed::ColTitle);
    // By code point, "Ähre" and "Über" would come after "Zander".
    QCOMPARE(titles, (QStringList{"Ähre", "Apfel", "Über", "Ufer", "Zander"}));
    QVERIFY2(list->topLevelItem(0)->text(frmViewFeed::ColPublished).startsWith(QStringLiteral("01 Dez")),
             qPrintable(list->topLevelItem(0)->text(frmViewFeed::ColPublished)));
    const QLocale german(QLocale::German);
    QVERIFY2(h.window->statusPanel(2)->text().startsWith(german.dayName(QDate::currentDate().dayOfWeek())),
             qPrintable(h.window->statusPanel(2)->text()));

    frmSearch* search = h.window->reading()->openSearch();
    // The index reads the stores written after the window started.
    QTRY_VERIFY_WITH_TIMEOUT(!h.window->reading()->counts().building(), 20000);
    search->txtSearch()->setText(QStringLiteral("hafen"));
    search->runSearch();
    QTRY_VERIFY_WITH_TIMEOUT(search->findChild<QTreeWidget*>(QStringLiteral("lstResults"))->topLevelItemCount() == 5,
                             20000);

    NewItemsNotification news;
    news.lines = {QStringLiteral("Küstenzeitung -- 4 New Items")};
    news.captions = {QStringLiteral("Küstenzeitung")};
    news.counts = {4};
    std::unique_ptr<frmNotification> popup(DesktopNotifier::create(h.context.languages, h.platform, news));
    popup->show();  // it puts its captions into the language as it shows

    // A question as every window asks one.
    QMessageBox question(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                         QMessageBox::Yes | QMessageBox::No);

    QStringList shown;
    collect(h.window.get(), QStringLiteral("frmMain"), shown);
    collect(search, QStringLiteral("frmSearch"), shown);
    collect(popup.get(), QStringLiteral("frmNotification"), shown);
    collect(&question, QStringLiteral("question"), shown);
    const QList<QRegularExpression> english = englishWithGerman();
    QVERIFY(english.size() > 200);
    QStringList left;
    for (const QString& entry : shown) {
      const QString text = entry.mid(entry.indexOf(QStringLiteral(" = ")) + 3);
      for (const QRegularExpression& pattern : english) {
        if (pattern.match(text).hasMatch()) {
          left << entry;
          break;
        }
      }
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    // Qt's own words.
    QCOMPARE(question.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Ja"));
    QCOMPARE(question.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Nein"));
    QCOMPARE(h.window->menus().mnuFeedItemDel->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Entf"));
    QVERIFY(popup->lstResult()->count() == 1);
    QCOMPARE(popup->lstResult()->item(0)->text(), QStringLiteral("Küstenzeitung -- 4 neue Einträge"));
  }

  // Each caption in the window's menus (the menu bar's, which are also the
  // tree's and the item list's pop-ups) names one command: two entries that
  // read alike ("Mark All as Read" for a category and for a feed) leave the
  // user guessing which is which, in either language. Add New Feed is the
  // same command in the Feed Manager and the Feeds menu.
  void everyMenuCaptionNamesOneCommand_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("English");
    QTest::newRow("German") << QStringLiteral("Deutsch");
  }
  void everyMenuCaptionNamesOneCommand() {
    QFETCH(QString, language);
    MainWindowHarness h({{"Hafen", "Küstenzeitung", kGazette, "http://127.0.0.1:1/zeitung.xml"}}, language);
    QHash<QString, QString> seen;  // caption -> object name
    QStringList twice;
    QList<const QMenu*> menus;
    for (const QAction* top : h.window->menuBar()->actions()) {
      if (top->menu()) menus << top->menu();
    }
    menus << h.window->menus().mnuFeedItem;
    for (qsizetype i = 0; i < menus.size(); ++i) {
      for (const QAction* action : menus[i]->actions()) {
        if (action->menu() && !menus.contains(action->menu())) menus << action->menu();
        if (action->isSeparator() || action->menu() || action->objectName().isEmpty()) continue;
        if (action->objectName() == QLatin1String("mnuCatNewFeed")) continue;
        const QString caption =
            action->text().remove(QLatin1Char('&')).remove(QStringLiteral("...")).trimmed().toLower();
        const auto other = seen.constFind(caption);
        if (other != seen.constEnd() && *other != action->objectName()) {
          twice << caption + QStringLiteral(": ") + *other + QStringLiteral(", ") + action->objectName();
        }
        seen.insert(caption, action->objectName());
      }
    }
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char('\n'))));
  }

  // A language chosen while a feed is open: its filter's hint follows at once.
  void languageChangeReachesOpenViewers() {
    MainWindowHarness h({{"Hafen", "Küstenzeitung", kGazette, "http://127.0.0.1:1/zeitung.xml"}});
    h.window->OpenFeedWindow(QStringLiteral("Küstenzeitung"), kGazette, "http://127.0.0.1:1/zeitung.xml", FeedType::RSS,
                             false);
    auto* filter = h.window->activeViewer()->findChild<QLineEdit*>(QStringLiteral("txtFilter"));
    QVERIFY(filter);
    QCOMPARE(filter->placeholderText(), QStringLiteral("Filter items (title and text)"));
    h.window->showLanguageWindow(false);
    auto* language = h.window->findChild<frmLanguage*>();
    QVERIFY(language);
    language->Combo1_Click(language->Combo1()->findText(QStringLiteral("Deutsch")));
    QCOMPARE(filter->placeholderText(), QStringLiteral("Einträge filtern (Titel und Text)"));
    language->close();
  }
};

QTEST_MAIN(GermanWalkTest)
#include "GermanWalkTest.moc"
