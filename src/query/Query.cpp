/*
 * Builds derived queries and a fixed text form from a query's node tree. narrowedTo and typing
 * never change the shared tree: they copy the root node by value, change or wrap the copy, and
 * return a new Query with the same text, so other holders of the old tree still see it unchanged.
 * describe walks the tree recursively, writing groups in parentheses and leaves in query syntax.
 */
#include "query/Query.h"

#include <QDate>

#include <algorithm>
#include <vector>

namespace tidewell {

namespace {

QString fieldName(QueryField field) {
  switch (field) {
    // Text without a field prints as just the quoted words.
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
  // The key is yyyyMMddHHmmss, so dividing by 1000000 drops HHmmss and leaves yyyyMMdd, printed as
  // yyyy-MM-dd. A key that is not a valid date gives an empty string.
  const QDate date = QDate::fromString(QString::number(key / 1000000), QStringLiteral("yyyyMMdd"));
  return date.toString(Qt::ISODate);
}

}  // namespace

Query Query::narrowedTo(QueryNode::Kind mark) const {
  QueryNode term;
  term.kind = mark;
  // An empty query becomes just the mark; otherwise the copied tree and the mark are joined by
  // And. The text stays as it was, so text() does not show the added term.
  if (!root_) return Query(text_, std::make_shared<const QueryNode>(std::move(term)));
  QueryNode both;
  both.kind = QueryNode::Kind::And;
  both.children = {*root_, std::move(term)};
  return Query(text_, std::make_shared<const QueryNode>(std::move(both)));
}

namespace {

// The text term that starts last, where the typing goes on.
QueryNode* lastTerm(QueryNode& node) {
  QueryNode* last = node.kind == QueryNode::Kind::Text ? &node : nullptr;
  for (QueryNode& child : node.children) {
    QueryNode* candidate = lastTerm(child);
    if (candidate && (!last || candidate->position > last->position)) last = candidate;
  }
  return last;
}

}  // namespace

Query Query::typing() const {
  // Unchanged when the text ends in a blank, a quote or any other non-letter, because the last
  // word is then complete.
  if (!root_ || text_.isEmpty() || !text_.back().isLetterOrNumber()) return *this;
  QueryNode copy = *root_;
  QueryNode* last = lastTerm(copy);
  if (!last || last->prefix) return *this;
  // Only when no other term follows it (harbour is:unread ends in a mark).
  int latest = 0;
  std::vector<const QueryNode*> pending{root_.get()};
  while (!pending.empty()) {
    const QueryNode* node = pending.back();
    pending.pop_back();
    // Only leaves count: the position of a Not or group node is skipped, but the positions of its
    // terms are not.
    if (node->children.empty()) latest = std::max(latest, node->position);
    for (const QueryNode& child : node->children) pending.push_back(&child);
  }
  // Example: in "harbour is:unread" the leaf is:unread starts after harbour, so nothing changes;
  // in "harbour tid" the term tid is the latest leaf and becomes a prefix.
  if (last->position < latest) return *this;
  last->prefix = true;
  return Query(text_, std::make_shared<const QueryNode>(std::move(copy)));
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
    // Both age kinds print the same way, from the term's stored value.
    case Kind::Older: return QStringLiteral("age:") + node.value;
  }
  return {};
}

}  // namespace tidewell
