#include "feeddb/ui/TreeFailures.h"

#include "app/AppContext.h"
#include "feeddb/ui/CategoryTreeWidget.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTreeWidgetItemIterator>

namespace tidewell {

TreeFailures::TreeFailures(AppContext& context, CategoryTreeWidget& tree)
    : QObject(&tree), context_(context), tree_(tree) {
  // A small file, read once; the checks keep the marks current after it.
  errors_ = FeedErrors(context_.paths.file(FeedErrors::kFileName)).load();
  connect(&tree_, &CategoryTreeWidget::reloaded, this, &TreeFailures::show);
  show();
}

void TreeFailures::apply(const FeedErrorChanges& changes) {
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    if (it.value()) {
      errors_.insert(it.key(), *it.value());
    } else {
      errors_.remove(it.key());
    }
  }
  show();
}

void TreeFailures::show() {
  for (QTreeWidgetItemIterator it(&tree_); *it; ++it) {
    QTreeWidgetItem* node = *it;
    // An account's node carries its last sync's fault as a feed's its check's.
    if (!CategoryTreeWidget::isFeed(node) && !CategoryTreeWidget::isAccount(node)) continue;
    const auto error = errors_.find(CategoryTreeWidget::keyOf(node));
    const QString message = error == errors_.end() ? QString() : error->message;
    const QDateTime time = error == errors_.end() ? QDateTime() : error->time;
    if (node->data(0, CategoryTreeWidget::ErrorRole).toString() != message) {
      node->setData(0, CategoryTreeWidget::ErrorRole, message);
    }
    if (node->data(0, CategoryTreeWidget::ErrorTimeRole).toDateTime() != time) {
      node->setData(0, CategoryTreeWidget::ErrorTimeRole, time);
    }
  }
}

QString TreeFailures::describe(const QTreeWidgetItem* item, const AppContext& context) {
  const QString message = item->data(0, CategoryTreeWidget::ErrorRole).toString();
  if (message.isEmpty()) return {};
  const QDateTime time = item->data(0, CategoryTreeWidget::ErrorTimeRole).toDateTime().toLocalTime();
  return context.languages.getMessages(QStringLiteral("MSG_TREE_FAILED"))
      .arg(QLocale().toString(time, QLocale::ShortFormat), context.languages.translate(message));
}

QIcon TreeFailures::markedIcon(const QIcon& icon, const QSize& size) {
  const QString key =
      QStringLiteral("tidewell-failed-%1-%2x%3").arg(icon.cacheKey()).arg(size.width()).arg(size.height());
  QPixmap marked;
  if (!QPixmapCache::find(key, &marked)) {
    marked = QPixmap(size);
    marked.fill(Qt::transparent);
    QPainter painter(&marked);
    painter.setRenderHint(QPainter::Antialiasing);
    icon.paint(&painter, marked.rect());
    // A red disc with a white bar and dot: the warning sign of the lower
    // right corner, readable on light and dark rows alike.
    const qreal side = size.width() * 0.62;
    const QRectF disc(size.width() - side, size.height() - side, side, side);
    painter.setPen(QPen(Qt::white, 1.0));
    painter.setBrush(QColor(0xcc, 0x00, 0x00));
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const qreal bar = side / 6.0;
    const qreal cx = disc.center().x();
    painter.drawRect(QRectF(cx - bar / 2, disc.top() + side * 0.2, bar, side * 0.38));
    painter.drawRect(QRectF(cx - bar / 2, disc.top() + side * 0.66, bar, bar));
    painter.end();
    QPixmapCache::insert(key, marked);
  }
  return QIcon(marked);
}

}  // namespace tidewell
