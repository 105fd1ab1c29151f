#include "query/Query.h"

#include <QDate>

namespace tidewell {

namespace {

QString fieldName(QueryField field) {
  switch (field) {
    case QueryField::Any: return {};
    case QueryField::Title: return QStringLiteral("title:");
    case QueryField::Text: return QStringLiteral("text:");
    case QueryField::Author: return QStringLiteral("author:");
    case QueryField::Feed: return QStringLiteral("feed:");
    case QueryField::Category: return QStringLiteral("category:");
  }
  return {};
}

QString dateOf(qint64 key) {
  const QDate date = QDate::fromString(QString::number(key / 1000000), QStringLiteral("yyyyMMdd"));
  return date.toString(Qt::ISODate);
}

}  // namespace

Query Query::narrowedTo(QueryNode::Kind mark) const {
  QueryNode term;
  term.kind = mark;
  if (!root_) return Query(text_, std::make_shared<const QueryNode>(std::move(term)));
  QueryNode both;
  both.kind = QueryNode::Kind::And;
  both.children = {*root_, std::move(term)};
  return Query(text_, std::make_shared<const QueryNode>(std::move(both)));
}

QString Query::describe() const { return root_ ? describe(*root_) : QString(); }

QString Query::describe(const QueryNode& node) {
  using Kind = QueryNode::Kind;
  auto group = [&](const char* name) {
    QString out = QLatin1Char('(') + QLatin1String(name);
    for (const QueryNode& child : node.children) out += QLatin1Char(' ') + describe(child);
    return out + QLatin1Char(')');
  };
  switch (node.kind) {
    case Kind::And: return group("and");
    case Kind::Or: return group("or");
    case Kind::Not: return group("not");
    case Kind::Text:
      return fieldName(node.field) + QLatin1Char('"') + node.words.join(QLatin1Char(' ')) + QLatin1Char('"') +
             (node.prefix ? QStringLiteral("*") : QString());
    case Kind::Unread: return QStringLiteral("is:unread");
    case Kind::Read: return QStringLiteral("is:read");
    case Kind::Starred: return QStringLiteral("is:starred");
    case Kind::Enclosure: return QStringLiteral("has:enclosure");
    case Kind::Label: return QStringLiteral("label:\"") + node.value + QLatin1Char('"');
    case Kind::After: return QStringLiteral("after:") + dateOf(node.number);
    case Kind::Before: return QStringLiteral("before:") + dateOf(node.number);
    case Kind::Younger:
    case Kind::Older: return QStringLiteral("age:") + node.value;
  }
  return {};
}

}  // namespace tidewell
