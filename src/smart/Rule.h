#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tidewell {

// What a rule does to a new item it matches.
struct RuleAction {
  enum class Kind {
    MarkRead,  // "read"
    Star,      // "star"
    Label,     // "label:NAME"
    Hide,      // "hide": kept but shown nowhere; never a starred item
    Notify,    // "notify": announced even when its feed is not
    Silence,   // "no-notify": never announced
  };
  Kind kind = Kind::MarkRead;
  QString label;

  // From the form above (case ignored, the label as written); nothing for
  // anything else.
  static std::optional<RuleAction> parse(const QString& text);
  QString text() const;
  bool operator==(const RuleAction&) const = default;
};

// "When a new item matches the query (in these feeds) then do this."
struct Rule {
  QString when;       // the search language's text
  QStringList feeds;  // feed ids; empty: every feed
  std::vector<RuleAction> actions;
  bool operator==(const Rule&) const = default;
};

}  // namespace tidewell
