/*
 * Reads and writes Rules.xml through XmlFile, as one <rule> element per rule in list order. add
 * and remove each load the whole file, change the vector, and save it whole. When loading fails,
 * they stop before saving, so the file that could not be read stays as it is. Failures carry code
 * 1 for a refusal of the request and code 2 for a file that is not a rule list.
 */
#include "smart/RuleList.h"

#include "query/QueryParser.h"
#include "smart/XmlFile.h"

namespace tidewell {

namespace {

const QString kSource = QStringLiteral("Rules");

// Code 1 marks a refused request, as distinct from code 2 for a file that is damaged or not ours.
Status refused(const QString& why) { return Status::failure({1, kSource, why}); }

}  // namespace

QString RuleList::fileName() { return QStringLiteral("Rules.xml"); }

Result<std::vector<Rule>> RuleList::load() const {
  pugi::xml_document document;
  QByteArray buffer;
  std::vector<Rule> rules;
  switch (XmlFile::load(path_, document, buffer)) {
    // A missing file is an empty list, not a failure, so the first add creates the file.
    case XmlFile::Load::Missing: return rules;
    case XmlFile::Load::Damaged:
      return Result<std::vector<Rule>>::failure({2, kSource, QStringLiteral("not a list of rules")});
    case XmlFile::Load::Loaded: break;
  }
  const pugi::xml_node root = document.child("rules");
  // A well-formed XML file whose root is not <rules> gets the same failure as one that does not
  // parse.
  if (!root) return Result<std::vector<Rule>>::failure({2, kSource, QStringLiteral("not a list of rules")});
  for (pugi::xml_node node = root.child("rule"); node; node = node.next_sibling("rule")) {
    Rule rule;
    // The query is neither trimmed nor checked here; RuleEngine leaves out any query that does not
    // parse.
    rule.when = QString::fromUtf8(node.child("when").text().get());
    for (pugi::xml_node feed = node.child("feed"); feed; feed = feed.next_sibling("feed")) {
      // Feed ids are trimmed, so whitespace around an id in the file does not keep it from
      // matching.
      rule.feeds << QString::fromUtf8(feed.text().get()).trimmed();
    }
    for (pugi::xml_node then = node.child("then"); then; then = then.next_sibling("then")) {
      // A <then> text that RuleAction::parse rejects is dropped. A rule whose every action is
      // unknown is still returned, with no actions.
      if (const auto action = RuleAction::parse(QString::fromUtf8(then.text().get()))) rule.actions.push_back(*action);
    }
    rules.push_back(std::move(rule));
  }
  return rules;
}

Status RuleList::save(const std::vector<Rule>& rules) const {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("rules");
  for (const Rule& rule : rules) {
    pugi::xml_node node = root.append_child("rule");
    node.append_child("when").text().set(rule.when.toUtf8().constData());
    for (const QString& feed : rule.feeds) node.append_child("feed").text().set(feed.toUtf8().constData());
    for (const RuleAction& action : rule.actions) {
      node.append_child("then").text().set(action.text().toUtf8().constData());
    }
  }
  return XmlFile::save(document, path_, kSource);
}

Status RuleList::add(const Rule& rule) const {
  // Callers show the query's own message first; this keeps a text that is
  // not a query out of the file.
  if (!QueryParser::parse(rule.when).ok()) return refused(QStringLiteral("the query is not valid"));
  if (rule.actions.empty()) return refused(QStringLiteral("a rule needs at least one action"));
  auto loaded = load();
  // The load failure is passed on before saving, so a damaged file is never overwritten with one
  // new rule.
  if (!loaded) return Status::failure(loaded.error());
  std::vector<Rule> rules = std::move(loaded).value();
  Rule added = rule;
  // Only the query is trimmed; the feeds and actions are stored as given.
  added.when = rule.when.trimmed();
  rules.push_back(added);
  return save(rules);
}

Status RuleList::remove(int number) const {
  auto loaded = load();
  if (!loaded) return Status::failure(loaded.error());
  std::vector<Rule> rules = std::move(loaded).value();
  // Valid numbers run from 1 to the count: with three rules, both 0 and 4 are refused.
  if (number < 1 || number > static_cast<int>(rules.size())) {
    return refused(QStringLiteral("there is no rule %1").arg(number));
  }
  // Number 2 erases index 1.
  rules.erase(rules.begin() + (number - 1));
  return save(rules);
}

}  // namespace tidewell
