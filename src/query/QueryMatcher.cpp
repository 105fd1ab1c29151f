/*
 * Evaluates a query's node tree against one item at a time. The constructor walks the tree once
 * and stores, per node address, the needle for each text term and the date-key cutoff for each age
 * term. matches then recurses through And, Or and Not, comparing leaves with the item's folded
 * texts, marks, labels and date key. The node addresses stay valid because query_ holds the tree
 * through a shared pointer, in copies of the matcher too.
 */
#include "query/QueryMatcher.h"

#include "query/QueryFold.h"

namespace tidewell {

namespace {

// The words as QueryFold::spaced writes them: " tide tables " for a phrase,
// " tide tab" when the last may go on.
QString needleOf(const QueryNode& node) {
  QString needle = QLatin1Char(' ') + node.words.join(QLatin1Char(' '));
  // Only a finished word gets the closing blank: " tide tab" finds " tide tables ", but " tide tab
  // " would not.
  if (!node.prefix) needle += QLatin1Char(' ');
  return needle;
}

}  // namespace

QueryMatcher::QueryMatcher(Query query, const QDateTime& now) : query_(std::move(query)) {
  if (const QueryNode* root = query_.root()) prepare(*root, now);
}

void QueryMatcher::prepare(const QueryNode& node, const QDateTime& now) {
  if (node.kind == QueryNode::Kind::Younger || node.kind == QueryNode::Kind::Older) {
    // Example: 86400 seconds gives now minus one day as a yyyyMMddHHmmss number, the same form as
    // an item's dateKey, so the dates compare as plain integers.
    terms_[&node].cutoff = now.addSecs(-node.number).toString(QStringLiteral("yyyyMMddHHmmss")).toLongLong();
  } else if (node.kind == QueryNode::Kind::Text) {
    terms_[&node].needle = needleOf(node);
  }
  for (const QueryNode& child : node.children) prepare(child, now);
}

bool QueryMatcher::matches(const PreparedItem& item) const {
  const QueryNode* root = query_.root();
  // An empty query matches every item.
  return root == nullptr || matches(*root, item);
}

bool QueryMatcher::matches(const QueryNode& node, const PreparedItem& prepared) const {
  using Kind = QueryNode::Kind;
  const QueryItem& item = prepared.item();
  switch (node.kind) {
    case Kind::And:
      for (const QueryNode& child : node.children) {
        // An And with no children is true; an Or with none is false.
        if (!matches(child, prepared)) return false;
      }
      return true;
    case Kind::Or:
      for (const QueryNode& child : node.children) {
        if (matches(child, prepared)) return true;
      }
      return false;
    // Uses the first child only.
    case Kind::Not: return !matches(node.children.front(), prepared);
    case Kind::Text: {
      // at() throws for a node this matcher did not prepare, so a node passed in must come from
      // this matcher's query.
      const QString& needle = terms_.at(&node).needle;
      switch (node.field) {
        case QueryField::Any:
          return prepared.spaced(QueryField::Title).contains(needle) ||
                 prepared.spaced(QueryField::Text).contains(needle);
        case QueryField::Feed:
          // A feed is also named by its id.
          if (!node.prefix && node.value.trimmed().compare(item.feedId, Qt::CaseInsensitive) == 0) return true;
          return prepared.spaced(node.field).contains(needle);
        default: return prepared.spaced(node.field).contains(needle);
      }
    }
    case Kind::Unread: return item.unread;
    case Kind::Read: return !item.unread;
    case Kind::Starred: return item.starred;
    case Kind::Enclosure: return item.enclosure;
    case Kind::Label:
      for (const QString& label : item.labels) {
        // node.value is compared as it stands, so it must already be in QueryFold::label's form;
        // only the item's labels are folded here.
        if (QueryFold::label(label) == node.value) return true;
      }
      return false;
    // A dateKey of 0, meaning no usable date, fails every date and age term.
    case Kind::After: return item.dateKey > 0 && item.dateKey >= node.number;
    case Kind::Before: return item.dateKey > 0 && item.dateKey < node.number;
    case Kind::Younger: return item.dateKey > 0 && item.dateKey >= terms_.at(&node).cutoff;
    case Kind::Older: return item.dateKey > 0 && item.dateKey < terms_.at(&node).cutoff;
  }
  return false;
}

}  // namespace tidewell
