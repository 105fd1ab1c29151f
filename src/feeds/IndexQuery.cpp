/*
 * Translates a parsed query into an SQLite FTS5 `MATCH` expression (`match_`), a SQL condition on
 * items `i` (`sql_`), and the values bound to its '?' placeholders (`values_`). Parts the
 * full-text table can answer go to `match_`, or into `MATCH` subqueries inside `sql_`. Feed and
 * category words are resolved to feed ids by running the matcher on each known feed. Flags, labels
 * and dates become plain column tests.
 */
#include "feeds/IndexQuery.h"

namespace tidewell {

namespace {

using Kind = QueryNode::Kind;

// Feed and category words are not in the full-text table, so they never count as text here.
bool isText(const QueryNode& node) {
  return node.kind == Kind::Text && node.field != QueryField::Feed && node.field != QueryField::Category;
}

// Whether the full-text table alone can answer node. FTS5's NOT only takes
// something away from a match, so a negation counts only inside an AND that
// matches something of its own; an OR of negations cannot be said at all.
bool fullTextOnly(const QueryNode& node) {
  switch (node.kind) {
    case Kind::Text: return isText(node);
    case Kind::Or:
      for (const QueryNode& child : node.children) {
        if (!fullTextOnly(child)) return false;
      }
      return true;
    // With `positive` false, as in an AND made only of negations or an empty AND, the node falls
    // back to SQL.
    case Kind::And: {
      bool positive = false;
      for (const QueryNode& child : node.children) {
        const bool negated = child.kind == Kind::Not;
        if (!fullTextOnly(negated ? child.children.front() : child)) return false;
        positive = positive || !negated;
      }
      return positive;
    }
    default: return false;
  }
}

// Maps a field to an FTS5 column filter; any other field searches both `title` and `body`.
QString column(QueryField field) {
  switch (field) {
    case QueryField::Title: return QStringLiteral("title");
    case QueryField::Text: return QStringLiteral("body");
    case QueryField::Author: return QStringLiteral("author");
    default: return QStringLiteral("{title body}");
  }
}

// Dates are compared as 14-digit integers, so later times give larger keys.
QString keyOf(const QDateTime& time) { return time.toString(QStringLiteral("yyyyMMddHHmmss")); }

}  // namespace

// `sql_` starts as "1", matching every row, and stays so when the query is empty or full-text
// only.
IndexQuery::IndexQuery(const Query& query, const std::vector<QueryFeed>& feeds, const QDateTime& now)
    : feeds_(feeds), matcher_(query, now), now_(now) {
  const QueryNode* root = matcher_.query().root();
  sql_ = QStringLiteral("1");
  if (!root) return;
  if (fullTextOnly(*root)) {
    match_ = fullText(*root);
    return;
  }
  // A top-level AND is split: its full-text children become `match_` if they include a positive
  // one, and the rest are joined with AND in `sql_`.
  if (root->kind == Kind::And) {
    QueryNode text;
    text.kind = Kind::And;
    std::vector<const QueryNode*> others;
    for (const QueryNode& child : root->children) {
      const bool negated = child.kind == Kind::Not;
      if (fullTextOnly(negated ? child.children.front() : child)) {
        text.children.push_back(child);
      } else {
        others.push_back(&child);
      }
    }
    // Otherwise, such as when every full-text child is negated, the whole query goes through
    // `condition`.
    if (fullTextOnly(text)) {
      match_ = fullText(text);
      QStringList parts;
      for (const QueryNode* other : others) parts << condition(*other);
      if (!parts.isEmpty()) sql_ = parts.join(QStringLiteral(" AND "));
      return;
    }
  }
  sql_ = condition(*root);
}

// The words are folded letters and digits, so they stand inside the quotes
// as they are.
QString IndexQuery::fullText(const QueryNode& node) const {
  switch (node.kind) {
    case Kind::Text:
      return column(node.field) + QStringLiteral(" : \"") + node.words.join(QLatin1Char(' ')) + QLatin1Char('"') +
             (node.prefix ? QStringLiteral(" *") : QString());
    case Kind::Or: {
      QStringList parts;
      for (const QueryNode& child : node.children) parts << QLatin1Char('(') + fullText(child) + QLatin1Char(')');
      return parts.join(QStringLiteral(" OR "));
    }
    // For title "foo" AND NOT "bar", this gives "((title : \"foo\")) NOT ({title body} :
    // \"bar\")". Each negation wraps what came before, because FTS5's NOT needs something on its
    // left.
    case Kind::And: {
      QStringList positive;
      QStringList negative;
      for (const QueryNode& child : node.children) {
        if (child.kind == Kind::Not) {
          negative << QLatin1Char('(') + fullText(child.children.front()) + QLatin1Char(')');
        } else {
          positive << QLatin1Char('(') + fullText(child) + QLatin1Char(')');
        }
      }
      QString expression = positive.join(QStringLiteral(" AND "));
      for (const QString& part : negative) expression = QLatin1Char('(') + expression + QStringLiteral(") NOT ") + part;
      return expression;
    }
    default: return {};
  }
}

// Builds a throwaway item holding only the feed's id, name and category, so the matcher decides
// which feeds the words name. If none match, it gives "0".
QString IndexQuery::feedsNamed(const QueryNode& node) {
  QStringList placeholders;
  for (const QueryFeed& feed : feeds_) {
    QueryItem item;
    item.feedId = feed.id;
    item.feedName = feed.name;
    item.category = feed.category;
    if (!matcher_.matches(node, PreparedItem(std::move(item)))) continue;
    placeholders << QStringLiteral("?");
    values_ << feed.id;
  }
  if (placeholders.isEmpty()) return QStringLiteral("0");
  return QStringLiteral("i.feed IN (") + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Pushes values in the same order as the '?' placeholders appear in the returned text, because
// parts are generated and joined in one order.
QString IndexQuery::condition(const QueryNode& node) {
  // A full-text subtree becomes a single subquery whose `MATCH` expression is bound as a value.
  if (fullTextOnly(node)) {
    values_ << fullText(node);
    return QStringLiteral("i.rowid IN (SELECT rowid FROM items_text WHERE items_text MATCH ?)");
  }
  switch (node.kind) {
    case Kind::And:
    case Kind::Or: {
      // The children the full-text table can answer go to it together.
      QueryNode text;
      text.kind = node.kind;
      QStringList parts;
      std::vector<const QueryNode*> others;
      for (const QueryNode& child : node.children) {
        // Negations are only gathered for an AND. In an OR, each negation becomes its own `NOT
        // (...)`.
        const bool negated = child.kind == Kind::Not && node.kind == Kind::And;
        if (fullTextOnly(negated ? child.children.front() : child)) {
          text.children.push_back(child);
        } else {
          others.push_back(&child);
        }
      }
      // A lone full-text child becomes its own subquery without an extra wrapper. Several are
      // merged into one `MATCH` when that is expressible, and handled one by one otherwise.
      if (text.children.size() == 1 && text.children.front().kind != Kind::Not) {
        parts << condition(text.children.front());
      } else if (!text.children.empty() && fullTextOnly(text)) {
        parts << condition(text);
      } else {
        for (const QueryNode& child : text.children) parts << condition(child);
      }
      for (const QueryNode* child : others) parts << condition(*child);
      const QString joint = node.kind == Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
      return QLatin1Char('(') + parts.join(joint) + QLatin1Char(')');
    }
    case Kind::Not: return QStringLiteral("NOT (") + condition(node.children.front()) + QLatin1Char(')');
    case Kind::Text: return feedsNamed(node);
    case Kind::Unread: return QStringLiteral("i.unread = 1");
    case Kind::Read: return QStringLiteral("i.unread = 0");
    case Kind::Starred: return QStringLiteral("i.starred = 1");
    case Kind::Enclosure: return QStringLiteral("i.enclosure = 1");
    case Kind::Label:
      values_ << node.value;
      return QStringLiteral("EXISTS (SELECT 1 FROM item_labels l WHERE l.item = i.rowid AND l.folded = ?)");
    case Kind::After: values_ << node.number; return QStringLiteral("i.datekey >= ?");
    // Items with a date key of 0 or less never match "before" or "older", but can match neither
    // "after" nor "younger" either.
    case Kind::Before: values_ << node.number; return QStringLiteral("(i.datekey > 0 AND i.datekey < ?)");
    // `node.number` is a number of seconds counted back from `now_`.
    case Kind::Younger:
      values_ << keyOf(now_.addSecs(-node.number)).toLongLong();
      return QStringLiteral("i.datekey >= ?");
    case Kind::Older:
      values_ << keyOf(now_.addSecs(-node.number)).toLongLong();
      return QStringLiteral("(i.datekey > 0 AND i.datekey < ?)");
  }
  return QStringLiteral("0");
}

}  // namespace tidewell
