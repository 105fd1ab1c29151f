/*
 * Tests the two list files directly: SmartFeedList keeps named queries and RuleList keeps numbered
 * rules, and each checks its input before it writes. Both load from a TempHome file and report a
 * failure as a result whose error carries the description the tests compare.
 */
#include "smart/RuleList.h"
#include "smart/SmartFeedList.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using test::TempHome;

// Needs a successful load, since value() is taken directly; each entry is rendered as name=query.
QStringList names(const SmartFeedList& list) {
  QStringList out;
  const auto loaded = list.load();
  for (const SmartFeed& feed : loaded.value()) out << feed.name + QLatin1Char('=') + feed.query;
  return out;
}

TEST(SmartFeedList, AddChangeRemoveAndRefusals) {
  TempHome home;
  const SmartFeedList list(home.file(SmartFeedList::fileName()));
  EXPECT_TRUE(list.load().value().empty());  // no file yet
  // The name and query are trimmed and the name's inner spaces are collapsed, as the listing below
  // shows.
  ASSERT_TRUE(list.add({QStringLiteral("  Harbour  news "), QStringLiteral(" harbour -is:read ")}));
  ASSERT_TRUE(list.add({QStringLiteral("Starred audio"), QStringLiteral("is:starred category:audio")}));
  EXPECT_EQ(names(list), (QStringList{"Harbour news=harbour -is:read", "Starred audio=is:starred category:audio"}));

  struct Refusal {
    const char* what;
    Status status;
    const char* reason;
  };
  // Each refused call runs as the array is built, and none of them changes the file, which still
  // holds two feeds.
  const Refusal refusals[] = {
      {"blank name", list.add({QStringLiteral("  "), QStringLiteral("x")}), "a smart feed needs a name"},
      {"name taken", list.add({QStringLiteral("HARBOUR NEWS"), QStringLiteral("x")}),
       "a smart feed named \"HARBOUR NEWS\" exists"},
      {"not a query", list.add({QStringLiteral("Bad"), QStringLiteral("(harbour")}), "the query is not valid"},
      {"rename onto another", list.change(QStringLiteral("starred audio"), QStringLiteral("harbour news"), {}),
       "a smart feed named \"harbour news\" exists"},
      {"no such feed", list.remove(QStringLiteral("Nothing")), "no smart feed named \"Nothing\""},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    ASSERT_FALSE(r.status);
    EXPECT_EQ(r.status.error().description.toStdString(), r.reason);
  }
  EXPECT_EQ(names(list).size(), 2);

  // An empty name or query passed to change leaves that part as it was; lookups ignore case.
  ASSERT_TRUE(list.change(QStringLiteral("harbour NEWS"), QStringLiteral("Harbour"), {}));
  ASSERT_TRUE(list.change(QStringLiteral("Starred audio"), {}, QStringLiteral("is:starred")));
  ASSERT_TRUE(list.remove(QStringLiteral("harbour")));
  EXPECT_EQ(names(list), QStringList{"Starred audio=is:starred"});

  // A file that is not ours is reported, never overwritten.
  home.write(SmartFeedList::fileName(), "<categories/>");
  // A file with another root element fails to load, and add refuses rather than replace it.
  EXPECT_FALSE(list.load());
  EXPECT_FALSE(list.add({QStringLiteral("New"), QStringLiteral("x")}));
  EXPECT_EQ(home.read(SmartFeedList::fileName()), "<categories/>");
}

TEST(RuleList, ActionsRoundTripAndRulesAreNumberedFromOne) {
  struct Action {
    const char* text;
    const char* parsed;  // "" when refused
  };
  // Parsing ignores case and surrounding space and collapses spaces in a label name; a label with
  // no name, an unknown word and empty text are all refused.
  const Action actions[] = {
      {"read", "read"},
      {"STAR", "star"},
      {"hide", "hide"},
      {"notify", "notify"},
      {"no-notify", "no-notify"},
      {" label:Work  Trips ", "label:Work Trips"},
      {"label:", ""},
      {"delete", ""},
      {"", ""},
  };
  for (const Action& a : actions) {
    SCOPED_TRACE(a.text);
    const auto parsed = RuleAction::parse(QString::fromUtf8(a.text));
    EXPECT_EQ(parsed ? parsed->text().toStdString() : std::string(), a.parsed);
  }

  TempHome home;
  const RuleList list(home.file(RuleList::fileName()));
  const Rule mute{QStringLiteral("fog OR storm"),
                  {QStringLiteral("FEED-1")},
                  {*RuleAction::parse(QStringLiteral("read")), *RuleAction::parse(QStringLiteral("label:Weather"))}};
  const Rule star{QStringLiteral("author:ann"), {}, {*RuleAction::parse(QStringLiteral("star"))}};
  ASSERT_TRUE(list.add(mute));
  ASSERT_TRUE(list.add(star));
  // Rules load back equal to what was added, in the order they were added.
  EXPECT_EQ(list.load().value(), (std::vector<Rule>{mute, star}));
  EXPECT_EQ(list.add({QStringLiteral("fog"), {}, {}}).error().description,
            QStringLiteral("a rule needs at least one action"));
  EXPECT_EQ(list.add({QStringLiteral("fog)"), {}, star.actions}).error().description,
            QStringLiteral("the query is not valid"));
  // Rules are numbered from 1, so with two rules the number 3 is out of range.
  EXPECT_EQ(list.remove(3).error().description, QStringLiteral("there is no rule 3"));
  ASSERT_TRUE(list.remove(1));
  EXPECT_EQ(list.load().value(), std::vector<Rule>{star});

  // An action a later version added is left out, the rest of its rule kept.
  home.write(RuleList::fileName(), "<rules><rule><when>fog</when><then>archive</then><then>star</then></rule></rules>");
  ASSERT_EQ(list.load().value().size(), 1u);
  EXPECT_EQ(list.load().value().front().actions, star.actions);
}

}  // namespace
}  // namespace tidewell
