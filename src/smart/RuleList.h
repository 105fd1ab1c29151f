#pragma once

#include "core/Result.h"
#include "smart/Rule.h"

#include <QString>

#include <vector>

namespace tidewell {

// The rules, in the order they are applied, in Rules.xml beside feeds.fdb:
//   <rules><rule><when>fog OR storm</when><feed>ID</feed><then>read</then>
//          <then>label:Weather</then></rule>...</rules>
// Older versions do not know the file and leave it alone. A rule is kept only
// with a query that parses and at least one action; they are numbered from 1.
class RuleList {
 public:
  explicit RuleList(QString path) : path_(std::move(path)) {}
  static QString fileName();  // "Rules.xml"

  // Empty when the file is missing; a failure when it is not one of ours.
  // An action this version does not know is left out of what is returned.
  Result<std::vector<Rule>> load() const;

  // Appended at the end; a refusal says why and changes nothing.
  Status add(const Rule& rule) const;
  // number counts from 1.
  Status remove(int number) const;

 private:
  Status save(const std::vector<Rule>& rules) const;
  QString path_;
};

}  // namespace tidewell
