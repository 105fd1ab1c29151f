#include "feeds/CheckReport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tidewell {
namespace {

FeedCheckResult resultOf(CheckOutcome outcome) {
  FeedCheckResult result;
  result.outcome = outcome;
  result.format = FeedFormat::Atom;
  result.download.errorMessage = QStringLiteral("Server answered 404 Not Found");
  result.parseFailure = ParseFailure::EmptyData;
  result.merge.error.description = QStringLiteral("No space left on device");
  return result;
}

// A failing feed's kept reason (its tooltip, list --json) is what the
// schedule log wrote for it, and the window that asked says something.
TEST(CheckReport, AFailureReadsTheSameInTheLogAndTheFeedsReason) {
  struct Case {
    CheckOutcome outcome;
    bool dialogSays;  // a detection meets it too
  };
  const Case cases[] = {
      {CheckOutcome::NotConnected, true}, {CheckOutcome::Timeout, true},      {CheckOutcome::DownloadFailed, true},
      {CheckOutcome::ParseFailed, false}, {CheckOutcome::StoreLocked, false}, {CheckOutcome::StoreDamaged, false},
      {CheckOutcome::SaveFailed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    const CheckReport report = CheckReport::of(resultOf(c.outcome), QStringLiteral("Tidewell"));
    ASSERT_TRUE(report.failure.has_value());
    ASSERT_FALSE(report.failure->isEmpty());
    const auto line = std::find_if(report.log.begin(), report.log.end(),
                                   [](const QString& l) { return l.startsWith(QStringLiteral("--> Error: ")); });
    ASSERT_NE(line, report.log.end()) << report.log.join('|').toStdString();
    EXPECT_TRUE(line->endsWith(*report.failure)) << line->toStdString();
    EXPECT_TRUE(report.viewer.has_value());
    EXPECT_EQ(report.dialog.has_value(), c.dialogSays);
  }
}

// What is no failure says nothing in a box and forgets the feed's old reason;
// a cancelled check and a detection leave the reason as it was.
TEST(CheckReport, WhatIsNoFailure) {
  FeedCheckResult added = resultOf(CheckOutcome::NewItems);
  added.merge.added = 3;
  const CheckReport stored = CheckReport::of(added);
  EXPECT_EQ(stored.log,
            (QStringList{CheckReport::kLogParsing, QStringLiteral("    3 New Items found!"), CheckReport::kLogDone}));
  EXPECT_EQ(stored.failure, QString());
  EXPECT_FALSE(stored.viewer || stored.dialog);

  // An unchanged feed was not parsed; an empty one says no more than it was.
  EXPECT_EQ(CheckReport::of(resultOf(CheckOutcome::NotModified)).log,
            (QStringList{CheckReport::kLogNoNewItems, CheckReport::kLogDone}));
  EXPECT_EQ(CheckReport::of(resultOf(CheckOutcome::NoNewItems)).log,
            (QStringList{CheckReport::kLogParsing, CheckReport::kLogDone}));

  for (const CheckOutcome outcome : {CheckOutcome::Aborted, CheckOutcome::Detected}) {
    const CheckReport report = CheckReport::of(resultOf(outcome));
    EXPECT_FALSE(report.failure.has_value());
    EXPECT_FALSE(report.viewer || report.dialog);
  }
}

}  // namespace
}  // namespace tidewell
