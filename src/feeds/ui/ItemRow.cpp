#include "feeds/ui/ItemRow.h"

#include "core/Utilities.h"
#include "feeds/FeedDates.h"
#include "feeds/FeedItem.h"
#include "feeds/ItemIndex.h"
#include "feeds/ItemStore.h"
#include "feeds/ItemTitle.h"
#include "feeds/ui/frmViewFeed.h"

#include <QCollator>
#include <QLocale>
#include <QTime>
#include <QTreeWidget>

namespace tidewell {

namespace {

// The system's long time form without a time zone, as the dates are shown
// in the zone the feed wrote them in.
QString longTime(const QString& time) {
  if (util::IsBlank(time)) return {};
  QTime parsed = QTime::fromString(time, QStringLiteral("H:mm:ss"));
  if (!parsed.isValid()) parsed = QTime::fromString(time, QStringLiteral("H:mm"));
  if (!parsed.isValid()) return {};
  // Worked out again only when the language's locale changes.
  thread_local QString forLocale;
  thread_local QString format;
  const QLocale locale;
  if (forLocale != locale.name() || format.isEmpty()) {
    forLocale = locale.name();
    format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    format = format.trimmed();
  }
  return locale.toString(parsed, format);
}

// The feed's English month abbreviation in the language's own words.
QString shownMonth(const QString& month) {
  static const QStringList english = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                      QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                      QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                      QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
  const qsizetype index = english.indexOf(month.left(3).toLower());
  return index < 0 ? month : QLocale().monthName(static_cast<int>(index) + 1, QLocale::ShortFormat);
}

QString shownDate(const FeedItem& date, const QString& time) {
  return date.day + QLatin1Char(' ') + shownMonth(date.month) + QLatin1Char(' ') + date.year + QStringLiteral(" ; ") +
         time;
}

}  // namespace

ItemRow* ItemRow::fromStored(const StoredItem& item) {
  auto* row = new ItemRow;
  row->setText(frmViewFeed::ColTitle, ItemTitle::text(item.title));
  row->setData(frmViewFeed::ColTitle, frmViewFeed::TagRole, item.link);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::MediaRole, item.media);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::IdRole, item.id);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::OccurrenceRole, item.occurrence);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::StarRole, item.starred);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::LabelsRole, item.labels);
  FeedItem date;
  ItemStore::SplitStoredDate(item.date, date);
  const QString time = longTime(date.time);
  if (!time.isEmpty()) {
    row->setText(frmViewFeed::ColPublished, shownDate(date, time));
    row->setText(frmViewFeed::ColDateSort, DateKey(date.day, date.month, date.year, date.time));
  } else {
    // Undated items sort as the moment they were first stored.
    row->setText(frmViewFeed::ColDateSort, item.seen);
  }
  return row;
}

ItemRow* ItemRow::fromNew(const FeedItem& item, int occurrence, const QString& noDate) {
  auto* row = new ItemRow;
  row->setText(frmViewFeed::ColTitle, ItemTitle::text(item.title));
  const QString time = longTime(item.time);
  if (!item.hasDate() || time.isEmpty()) {
    row->setText(frmViewFeed::ColPublished, noDate);
    row->setText(frmViewFeed::ColDateSort, item.seen.isEmpty() ? QStringLiteral("0") : item.seen);
  } else {
    row->setText(frmViewFeed::ColPublished, shownDate(item, time));
    row->setText(frmViewFeed::ColDateSort, DateKey(item));
  }
  row->setData(frmViewFeed::ColTitle, frmViewFeed::TagRole, item.link);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::MediaRole, item.media);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::IdRole, item.id);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::OccurrenceRole, occurrence);
  return row;
}

ItemRow* ItemRow::fromHit(const ItemHit& hit, const QString& noDate) {
  auto* row = new ItemRow;
  row->setText(frmViewFeed::ColTitle, hit.title);
  // The index keeps the date as its key: year, month, day and time in digits.
  const QString& key = hit.dateKey;
  const int month = key.size() == 14 ? key.mid(4, 2).toInt() : 0;
  if (month >= 1 && month <= 12) {
    FeedItem date;
    date.day = key.mid(6, 2);
    date.month = QLocale(QLocale::English).monthName(month, QLocale::ShortFormat);
    date.year = key.left(4);
    const QString time =
        longTime(key.mid(8, 2) + QLatin1Char(':') + key.mid(10, 2) + QLatin1Char(':') + key.mid(12, 2));
    row->setText(frmViewFeed::ColPublished, time.isEmpty() ? noDate : shownDate(date, time));
  } else {
    row->setText(frmViewFeed::ColPublished, noDate);
  }
  row->setText(frmViewFeed::ColDateSort, key.isEmpty() ? QStringLiteral("0") : key);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::IdRole, hit.itemId);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::OccurrenceRole, hit.occurrence);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::StarRole, hit.starred);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::LabelsRole, hit.labels);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::FeedRole, hit.feedId);
  return row;
}

bool ItemRow::operator<(const QTreeWidgetItem& other) const {
  const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
  if (column != frmViewFeed::ColTitle && column != frmViewFeed::ColFeed) return text(column) < other.text(column);
  // Titles in the language's order ("Äpfel" beside "Apfel", not after "Z")
  // and natural order for numbers: "report 2" before "report 29". The
  // collator is made again only when the language's locale changes.
  thread_local QString forLocale;
  thread_local QCollator collator;
  const QLocale locale;
  if (forLocale != locale.bcp47Name()) {
    forLocale = locale.bcp47Name();
    // The C locale compares code points: its language's neighbour, English, does not.
    collator = QCollator(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
  }
  return collator.compare(text(column), other.text(column)) < 0;
}

}  // namespace tidewell
