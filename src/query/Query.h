#pragma once

#include "query/QueryNode.h"

#include <QString>

#include <memory>

namespace tidewell {

// A parsed query of the search language: the same text means the same items
// in the viewer's filter, the search window, a smart feed, a rule and the
// command line. Immutable and cheap to copy, so a rule set can be handed to
// the check's worker as it is. The empty query matches every item.
class Query {
 public:
  Query() = default;
  Query(QString text, std::shared_ptr<const QueryNode> root) : text_(std::move(text)), root_(std::move(root)) {}

  const QString& text() const { return text_; }
  // This query and one more term (a window's "Starred only").
  Query narrowedTo(QueryNode::Kind mark) const;
  // The query as it is being typed: when the text ends in a word, that word
  // may be the start of a longer one ("harb" finds "harbour").
  Query typing() const;
  bool isEmpty() const { return !root_; }
  const QueryNode* root() const { return root_.get(); }

  // The meaning in a fixed form, for tests and --json:
  //   harbour title:"tide tables" -is:read  ->  (and "harbour" title:"tide tables" (not is:read))
  QString describe() const;
  static QString describe(const QueryNode& node);

 private:
  QString text_;
  std::shared_ptr<const QueryNode> root_;
};

}  // namespace tidewell
