/*
 * Checks, in the light and the dark theme, that the text drawn by the main window, its category
 * tree, the article preview and the dialogs stands out from its background by at least kBodyText.
 * Each check grabs a widget as an image and lists the rectangles where text is drawn as Samples.
 * unreadable then measures each rectangle with contrastAt and returns a message for each one that
 * falls short. Messages from every window go into one list, so a single failure names every
 * unreadable text in that theme. When TIDEWELL_SCREENSHOT_DIR is set, the dark grabs are also
 * saved.
 */
#include "app/AppContext.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmSearch.h"
#include "core/ui/ColourContrast.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/frmAddFeed.h"
#include "feeds/FeedItem.h"
#include "feeds/ui/PreviewBrowser.h"
#include "feeds/ui/PreviewPage.h"
#include "scheduler/ui/frmNotification.h"
#include "scheduler/ui/frmScheduler.h"
#include "settings/ui/ThemePalette.h"
#include "settings/ui/frmAppSettings.h"
#include "settings/ui/frmEmailSettings.h"
#include "support/AppFixture.h"
#include "support/TempHome.h"
#include "support/ui/FakePlatform.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <memory>

using namespace tidewell;
using tidewell::test::AppFixture;
using tidewell::test::FakePlatform;
using tidewell::test::TempHome;

namespace {

// Body text must stand out from its background by 4.5:1 (WCAG 2, level AA).
constexpr double kBodyText = 4.5;

// The contrast of the text at a place of a picture: the commonest colour of
// the place is its background, the colour farthest from it the text's.
double contrastAt(const QImage& image, const QRect& place) {
  // Clipping keeps pixel() inside the image when a rectangle reaches past the grab. An empty
  // intersection leaves counts empty, so the result stays 1.0 and the sample is reported.
  const QRect inside = place.intersected(image.rect());
  QHash<QRgb, int> counts;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    // Alpha is forced to opaque, so pixels that differ only in transparency count as one colour.
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
  }
  // Only a strictly larger count replaces the current choice, so on a tie the first colour met in
  // the hash's order is kept as background.
  QRgb background = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most) {
      most = it.value();
      background = it.key();
    }
  }
  // The result starts at 1.0, so a rectangle of one flat colour scores 1:1 and fails. Taking the
  // maximum over every colour means greyer anti-aliased edge pixels never lower the score below
  // that of the strongest glyph colour.
  double best = 1.0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) best = qMax(best, ContrastRatio(it.key(), background));
  return best;
}

// A rectangle to measure; what only names the text in a failure message.
struct Sample {
  QString what;
  QRect place;  // in the picture's pixels
};

// Returns one "what: ratio:1" line per failing sample, with the ratio to two decimals, e.g.
// "lblName \"Name\": 3.12:1". An empty list means every sample passed.
QStringList unreadable(const QImage& shot, const QList<Sample>& samples) {
  QStringList faults;
  for (const Sample& sample : samples) {
    const double ratio = contrastAt(shot, sample.place);
    if (ratio < kBodyText) faults << QStringLiteral("%1: %2:1").arg(sample.what).arg(ratio, 0, 'f', 2);
  }
  return faults;
}

// Where the window's captions, buttons and boxes draw their text (disabled
// controls may be faint: they are left out).
QList<Sample> textOf(QWidget* window, qreal scale) {
  QList<Sample> samples;
  // The rectangle is mapped from the widget into the window, then its position and size are
  // multiplied by the device pixel ratio, because the grab holds physical pixels. At scale 2, a
  // 10x20 rectangle at (5,5) becomes 20x40 at (10,10).
  const auto place = [&](QWidget* widget, const QRect& rect) {
    const QRect mapped(widget->mapTo(window, rect.topLeft()), rect.size());
    return QRect((mapped.topLeft().toPointF() * scale).toPoint(), (mapped.size().toSizeF() * scale).toSize());
  };
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // A widget hidden in the window draws nothing in the grab, so measuring it would test only
    // background.
    if (!widget->isVisibleTo(window) || !widget->isEnabled()) continue;
    // A whitespace-only label draws no glyphs and would measure as one flat colour. The else-if
    // chain gives each widget at most one sample.
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().trimmed().isEmpty()) {
      samples << Sample{label->objectName() + QStringLiteral(" \"") + label->text() + QLatin1Char('"'),
                        place(label, label->contentsRect())};
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty()) {
      samples << Sample{button->objectName() + QStringLiteral(" \"") + button->text() + QLatin1Char('"'),
                        place(button, button->rect())};
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && !edit->placeholderText().isEmpty()) {
      // Only the placeholder is sampled, and only when there is one. The inset keeps the box's
      // frame and its rightmost 24 pixels out of the measure.
      samples << Sample{edit->objectName() + QStringLiteral(" (placeholder)"),
                        place(edit, edit->rect().adjusted(2, 2, -24, -2))};
    }
  }
  return samples;
}

// A template file that cannot be opened gives an empty string here rather than failing the test.
QString viewTemplate() {
  QFile file(TempHome::sourceDir() + QStringLiteral("/data/view.tpl"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// Each data row builds the whole application in a temporary home and checks every text surface in
// one test function.
class ThemeContrastTest : public QObject {
  Q_OBJECT

  // Pictures of the dark theme for the documentation, when asked for.
  void keep(const QImage& image, const QString& theme, const QString& name) {
    // Saving is opt-in: nothing is written if the variable is unset or empty, or if the theme is
    // light. A failed save fails the test.
    const QString dir = qEnvironmentVariable("TIDEWELL_SCREENSHOT_DIR");
    if (!dir.isEmpty() && theme == QLatin1String("dark")) QVERIFY(image.save(dir + QStringLiteral("/dark-") + name));
  }

 private slots:
  // The theme travels as an int and is cast back to AppTheme in readable.
  void readable_data() {
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << static_cast<int>(AppTheme::Light);
    QTest::newRow("dark") << static_cast<int>(AppTheme::Dark);
  }

  // The preview, the tree and the windows drawn in each theme: every text
  // they show is readable at 4.5:1, the pictures' alternative text and the
  // boxes' placeholders too.
  void readable() {
    QFETCH(int, theme);
    // The row tag, "light" or "dark", both names the saved pictures and decides whether keep
    // writes them.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    AppFixture fixture;
    // These values are stored before SaveAppSettings and Form_Load, so the window starts from
    // them, with autostart pointed into the temporary home.
    fixture.context.userStore.setUserValue("Settings", "Language", "English");
    fixture.context.userStore.setUserValue("Settings", "showHelp", "0");
    fixture.context.settings.SetConfirmClose(false);
    fixture.context.settings.setAutostartFolder(fixture.home.file(QStringLiteral("autostart")));
    fixture.context.settings.theme = static_cast<AppTheme>(theme);
    QVERIFY(fixture.context.settings.SaveAppSettings(false));
    FakePlatform platform;
    frmMain main(fixture.context, platform);
    main.Form_Load();
    // The application palette must be dark exactly in the dark row; otherwise every later
    // measurement would test the wrong theme.
    QCOMPARE(ThemePalette::isDark(QApplication::palette()), theme == static_cast<int>(AppTheme::Dark));

    // The preview: the page takes the palette's colours; a picture that is
    // not loaded shows its alternative text in them.
    PreviewBrowser preview;
    preview.resize(700, 460);
    preview.setRemotePictures(false);
    FeedItem item;
    item.title = QStringLiteral("Harbour lights return to the old pier");
    item.link = QStringLiteral("http://127.0.0.1:9/articles/1");
    item.day = QStringLiteral("10");
    item.month = QStringLiteral("Dec");
    item.year = QStringLiteral("2026");
    item.time = QStringLiteral("08:30:00");
    item.description = QStringLiteral(
        "<p>The restored lamps along the east pier were switched on last night.</p>"
        "<p><img src=\"http://127.0.0.1:9/harbour.png\" alt=\"Bild 1\"></p>"
        "<blockquote>Residents and visitors alike are invited to come along.</blockquote>");
    // The page's colours are taken from the preview's own palette, which the check above tied to
    // the theme.
    const QString page = PreviewPage::fill(viewTemplate(), item, QStringLiteral("Tidewell"), {},
                                           PageColours::fromPalette(preview.palette()));
    const QString file = fixture.home.write("page.html", page.toUtf8());
    QVERIFY(preview.Navigate2(file));
    preview.setVisible(true);
    // Waiting for the bracketed alt text ensures the page has been laid out before it is grabbed.
    QTRY_VERIFY(preview.toPlainText().contains(QStringLiteral("[Bild 1]")));
    const QImage shown = preview.viewport()->grab().toImage();
    const qreal scale = shown.devicePixelRatio();
    QList<Sample> samples;
    // Block rectangles are in document coordinates, so subtracting the scroll offset moves them
    // into the grabbed viewport.
    const QPoint scrolled(preview.horizontalScrollBar()->value(), preview.verticalScrollBar()->value());
    for (QTextBlock block = preview.document()->begin(); block.isValid(); block = block.next()) {
      if (block.text().trimmed().isEmpty()) continue;
      const QRectF box = preview.document()->documentLayout()->blockBoundingRect(block).translated(-scrolled);
      // The first 40 characters of the block name it in a failure message.
      samples << Sample{block.text().left(40), QRectF(box.topLeft() * scale, box.size() * scale).toRect()};
    }
    // A floor on the number of blocks ensures the page really rendered, instead of passing with
    // nothing measured.
    QVERIFY(samples.size() >= 5);
    QStringList faults = unreadable(shown, samples);
    keep(shown, name, QStringLiteral("preview.png"));

    // The tree, with a bold unread feed and its count.
    CategoryTreeWidget* tree = main.tvCategories();
    QTreeWidgetItem* feed = tree->rootItem()->child(0)->child(0);
    // Both the feed and its category get a count of 12 with the flag set, so the tree draws the
    // unread style beside the numbers.
    CategoryTreeWidget::setCount(feed, 12, true);
    CategoryTreeWidget::setCount(feed->parent(), 12, true);
    // Showing the window gives the rows real geometry. Rows that are not laid out have empty
    // rectangles and are skipped below.
    main.show();
    const QImage treeShot = tree->viewport()->grab().toImage();
    QList<Sample> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      const QRect row = tree->visualItemRect(*it);
      if (!row.isEmpty())
        nodes << Sample{
            CategoryTreeWidget::shownText(*it),
            QRectF(row.topLeft() * treeShot.devicePixelRatio(), row.size() * treeShot.devicePixelRatio()).toRect()};
    }
    // At least four laid-out rows are required, so a collapsed or empty tree cannot pass.
    QVERIFY(nodes.size() >= 4);
    faults << unreadable(treeShot, nodes);
    const QImage mainShot = main.grab().toImage();
    faults << unreadable(mainShot, textOf(&main, mainShot.devicePixelRatio()));
    keep(mainShot, name, QStringLiteral("main-window.png"));

    // The dialogs, the search window and the new-items pop-up.
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(new frmAppSettings(fixture.context));
    auto* addFeed = new frmAddFeed(fixture.context, platform, {});
    addFeed->Form_Load();
    windows.emplace_back(addFeed);
    windows.emplace_back(new frmScheduler(fixture.context));
    windows.emplace_back(new frmEmailSettings(fixture.context));
    windows.emplace_back(new frmSearch(fixture.context, {}));
    auto* popup = new frmNotification(fixture.context.languages, platform);
    // One result line gives the pop-up some text to measure.
    popup->lstResult()->addItem(QStringLiteral("Coastal Gazette -- 3 New Items"));
    popup->setAttribute(Qt::WA_DeleteOnClose, false);
    windows.emplace_back(popup);
    for (const auto& window : windows) {
      window->show();
      // The pop-up slides up over its content: the content is what is read.
      QWidget* drawn = window.get() == popup ? popup->findChild<QWidget*>(QStringLiteral("picBody")) : window.get();
      const QImage shot = drawn->grab().toImage();
      // Each fault is prefixed with the window's object name, so the report says which window
      // failed.
      for (const QString& fault : unreadable(shot, textOf(drawn, shot.devicePixelRatio()))) {
        faults << window->objectName() + QStringLiteral(": ") + fault;
      }
      keep(shot, name, window->objectName() + QStringLiteral(".png"));
    }
    // One check at the end, with every message joined one per line, lets a single run list all
    // low-contrast texts in the theme.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(ThemeContrastTest)
#include "ThemeContrastTest.moc"
