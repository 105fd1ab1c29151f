// The queue of local changes: in order, across reopening, after a torn last
// line, and with sent changes taken off the front only.

#include "support/TempHome.h"
#include "sync/ChangeJournal.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tidewell {
namespace {

// Every change shares one time and one second field, so equality between changes rests on item,
// kind, occurrence and their order.
LocalChange change(const QString& item, LocalChangeKind kind, int occurrence = 0) {
  return {QDateTime::fromString(QStringLiteral("2026-12-13T10:00:00.250Z"), Qt::ISODateWithMs),
          QStringLiteral("11111111-0000-0000-0000-000000000001"), item, occurrence, kind};
}

TEST(ChangeJournal, KeepsChangesInOrderAndDropsOnlyTheSentOnes) {
  test::TempHome home;
  ChangeJournal journal(home.file(QStringLiteral("Accounts/a/changes.log")));
  EXPECT_TRUE(journal.read().value().empty());
  // Two changes go in with one append and a third with another, to check that separate appends
  // keep their order.
  const std::vector<LocalChange> first = {change("i1", LocalChangeKind::Read), change("i2", LocalChangeKind::Star, 2)};
  ASSERT_TRUE(journal.append(first).ok());
  ASSERT_TRUE(journal.append({change("i1", LocalChangeKind::Unread)}).ok());
  std::vector<LocalChange> expected = first;
  expected.push_back(change("i1", LocalChangeKind::Unread));
  // A second journal on the same path reads all three back, so the order survives reopening.
  EXPECT_EQ(ChangeJournal(journal.path()).read().value(), expected);

  // dropFirst(2) removes the two oldest entries; only the later Unread remains.
  ASSERT_TRUE(journal.dropFirst(2).ok());
  EXPECT_EQ(journal.read().value(), std::vector<LocalChange>{change("i1", LocalChangeKind::Unread)});
}

TEST(ChangeJournal, PassesOverALineCutShortByACrash) {
  test::TempHome home;
  ChangeJournal journal(home.file(QStringLiteral("Accounts/a/changes.log")));
  ASSERT_TRUE(journal.append({change("i1", LocalChangeKind::Read)}).ok());
  {
    QFile file(journal.path());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A partial line with no newline imitates a write cut off by a crash.
    file.write("2026-12-13T10:00:01.000Z\t11111111-0000-0000-0000-000000000001\t0\tst");  // no end
  }
  // read passes over the torn line and returns only the complete change.
  EXPECT_EQ(journal.read().value(), std::vector<LocalChange>{change("i1", LocalChangeKind::Read)});
  // The next change still starts a line of its own.
  ASSERT_TRUE(journal.append({change("i3", LocalChangeKind::Unstar)}).ok());
  // After the append the torn text is still passed over, and i3 comes back whole.
  EXPECT_EQ(journal.read().value(),
            (std::vector<LocalChange>{change("i1", LocalChangeKind::Read), change("i3", LocalChangeKind::Unstar)}));
}

}  // namespace
}  // namespace tidewell
