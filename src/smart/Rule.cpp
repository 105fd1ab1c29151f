/*
 * Converts rule actions between their text form and RuleAction.
 */
#include "smart/Rule.h"

#include "query/QueryFold.h"

namespace tidewell {

std::optional<RuleAction> RuleAction::parse(const QString& text) {
  const QString trimmed = text.trimmed();
  const QString lower = trimmed.toLower();
  // The prefix is matched without regard to case, but the name is cut from the trimmed original so
  // its case is kept. simplified() collapses inner spaces, so "Label:  Tech   News " gives "Tech
  // News". A name that QueryFold::label reduces to empty is refused.
  if (lower.startsWith(QLatin1String("label:"))) {
    const QString name = trimmed.mid(6).simplified();
    if (QueryFold::label(name).isEmpty()) return std::nullopt;
    return RuleAction{Kind::Label, name};
  }
  static const std::pair<const char*, Kind> names[] = {{"read", Kind::MarkRead},
                                                       {"star", Kind::Star},
                                                       {"hide", Kind::Hide},
                                                       {"notify", Kind::Notify},
                                                       {"no-notify", Kind::Silence}};
  // Plain names must match in full after lowering, so "READ" gives MarkRead and "reads" is
  // refused.
  for (const auto& [name, kind] : names) {
    if (lower == QLatin1String(name)) return RuleAction{kind, {}};
  }
  return std::nullopt;
}

QString RuleAction::text() const {
  switch (kind) {
    case Kind::MarkRead: return QStringLiteral("read");
    case Kind::Star: return QStringLiteral("star");
    case Kind::Label: return QStringLiteral("label:") + label;
    case Kind::Hide: return QStringLiteral("hide");
    case Kind::Notify: return QStringLiteral("notify");
    case Kind::Silence: return QStringLiteral("no-notify");
  }
  // Reached only for a value outside the enum.
  return {};
}

}  // namespace tidewell
