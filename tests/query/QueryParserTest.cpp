#include "l10n/clsLanguages.h"
#include "query/QueryParser.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

// The message a user reads, in the table's English wording.
QString english(const QueryError& error) {
  return error.message([](const QString& key) {
    for (const auto& [name, text] : clsLanguages::defaultMessages()) {
      if (name == key) return text;
    }
    return QStringLiteral("<no message %1>").arg(key);
  });
}

struct Valid {
  const char* text;
  const char* meaning;  // Query::describe()
};

TEST(QueryParser, ValidQueriesAndTheirMeaning) {
  const Valid cases[] = {
      {"harbour", "\"harbour\""},
      {"  Harbour   Ferry ", "(and \"harbour\" \"ferry\")"},
      // Case and accents fold as the index folds them.
      {"CAFÉ Ölhafen", "(and \"cafe\" \"olhafen\")"},
      {"\"Tide  Tables\"", "\"tide tables\""},
      // OR binds closer than the blank between terms.
      {"harbour ferry OR boat", "(and \"harbour\" (or \"ferry\" \"boat\"))"},
      {"a OR b OR c", "(or \"a\" \"b\" \"c\")"},
      {"(a b) c", "(and \"a\" \"b\" \"c\")"},
      {"(harbour OR quay) -fog", "(and (or \"harbour\" \"quay\") (not \"fog\"))"},
      {"NOT fog", "(not \"fog\")"},
      {"-(fog OR rain) -\"low tide\"", "(and (not (or \"fog\" \"rain\")) (not \"low tide\"))"},
      {"--fog", "\"fog\""},
      {"harbour AND ferry", "(and \"harbour\" \"ferry\")"},
      // Lower-case operators are words; a dash inside a word parts it.
      {"sink or swim", "(and \"sink\" \"or\" \"swim\")"},
      {"e-mail", "\"e mail\""},
      {"title:\"Tide Tables\" text:ferry AUTHOR:Ann", "(and title:\"tide tables\" text:\"ferry\" author:\"ann\")"},
      {"feed:gazette category:News", "(and feed:\"gazette\" category:\"news\")"},
      {"is:unread is:READ is:starred has:enclosure", "(and is:unread is:read is:starred has:enclosure)"},
      {"label:\"Work  Trips\" label:urgent", "(and label:\"work trips\" label:\"urgent\")"},
      {"after:2026-01-01 before:2026-2-1", "(and after:2026-01-01 before:2026-02-01)"},
      {"age:<7d age:>2W age:12h", "(and age:<7d age:>2w age:<12h)"},
      {"harb* \"tide tab\"* title:fer*", "(and \"harb\"* \"tide tab\"* title:\"fer\"*)"},
      // Not a field: the part before the colon is not a name.
      {"10:30", "\"10 30\""},
      // Words without a letter or digit search for nothing and are left out.
      {"harbour & - *", "\"harbour\""},
      {"", ""},
      {"   ", ""},
  };
  for (const Valid& c : cases) {
    SCOPED_TRACE(c.text);
    const QueryParse parsed = QueryParser::parse(QString::fromUtf8(c.text));
    ASSERT_TRUE(parsed.ok()) << english(*parsed.error).toStdString();
    EXPECT_EQ(parsed.query.describe().toStdString(), c.meaning);
    EXPECT_EQ(parsed.query.text(), QString::fromUtf8(c.text));
  }
}

struct Malformed {
  const char* text;
  const char* message;
};

TEST(QueryParser, MalformedQueriesSayWhatAndWhere) {
  const Malformed cases[] = {
      {"\"tide tables", "The quote at character 1 is never closed."},
      {"harbour \"tide", "The quote at character 9 is never closed."},
      {"title:\"tide", "The quote at character 7 is never closed."},
      {"(harbour OR ferry", "The parenthesis at character 1 is never closed."},
      {"((a) b", "The parenthesis at character 1 is never closed."},
      {"harbour)", "The parenthesis at character 8 closes nothing."},
      {"()", "\"(\" at character 1 needs something to search for after it."},
      {"harbour OR", "\"OR\" at character 9 needs something to search for after it."},
      {"a OR OR b", "\"OR\" at character 3 needs something to search for after it."},
      {"(a OR) b", "\"OR\" at character 4 needs something to search for after it."},
      {"OR harbour", "\"OR\" at character 1 needs something to search for before it."},
      {"AND harbour", "\"AND\" at character 1 needs something to search for before it."},
      {"harbour AND", "\"AND\" at character 9 needs something to search for after it."},
      {"NOT", "\"NOT\" at character 1 needs something to search for after it."},
      {"fog -)", "The parenthesis at character 6 closes nothing."},
      {"title:", "\"title:\" at character 1 needs something to search for after it."},
      {"ferry label:\"\"", "\"label:\" at character 7 needs something to search for after it."},
      {"tilte:harbour",
       "\"tilte:\" at character 1 is not a field (title, text, feed, category, author, is, has, label, after, before, "
       "age). Put it in quotes to search for it as written."},
      {"is:unred", "\"unred\" at character 4 is not one of: unread, read, starred."},
      {"has:picture", "\"picture\" at character 5 is not one of: enclosure."},
      {"after:2026-13-01", "\"2026-13-01\" at character 7 is not a date; write it as 2026-01-31."},
      {"before:yesterday", "\"yesterday\" at character 8 is not a date; write it as 2026-01-31."},
      {"age:soon", "\"soon\" at character 5 is not an age; write it as <7d or >2w (h, d, w, m, y)."},
      {"age:<7", "\"<7\" at character 5 is not an age; write it as <7d or >2w (h, d, w, m, y)."},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.text);
    const QueryParse parsed = QueryParser::parse(QString::fromUtf8(c.text));
    ASSERT_FALSE(parsed.ok()) << parsed.query.describe().toStdString();
    EXPECT_EQ(english(*parsed.error).toStdString(), c.message);
    EXPECT_TRUE(parsed.query.isEmpty());
  }
}

// The filter box and the search window search as the user types: the word
// at the end of the text may go on.
TEST(QueryParser, TheLastWordTypedMayGoOn) {
  const Valid cases[] = {
      {"harb", "\"harb\"*"},
      {"quay clo", "(and \"quay\" \"clo\"*)"},
      {"fog OR title:har", "(or \"fog\" title:\"har\"*)"},
      {"-fo", "(not \"fo\"*)"},
      {"harbour ", "\"harbour\""},
      {"\"tide tab\"", "\"tide tab\""},
      {"harbour is:unread", "(and \"harbour\" is:unread)"},
      {"(fog OR mist)", "(or \"fog\" \"mist\")"},
      {"", ""},
  };
  for (const Valid& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(QueryParser::parse(QString::fromUtf8(c.text)).query.typing().describe().toStdString(), c.meaning);
  }
}

// Groups and negations are walked by recursion everywhere: a pasted wall of
// them is refused at the first one too many, never a crash.
TEST(QueryParser, NestingHasALimit) {
  const QString fine = QString(64, QLatin1Char('(')) + QStringLiteral("fog") + QString(64, QLatin1Char(')'));
  EXPECT_TRUE(QueryParser::parse(fine).ok());
  for (const QString& deep : {QString(100000, QLatin1Char('(')) + QStringLiteral("fog"),
                              QString(100000, QLatin1Char('-')) + QStringLiteral("x"),
                              QStringLiteral("NOT ").repeated(70) + QStringLiteral("fog")}) {
    const QueryParse parsed = QueryParser::parse(deep);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error->kind, QueryError::Kind::TooDeep);
  }
  const QueryParse parsed = QueryParser::parse(QString(65, QLatin1Char('(')) + QStringLiteral("fog"));
  EXPECT_EQ(english(*parsed.error), QStringLiteral("\"(\" at character 65 is nested too deeply."));
}

// A translation may leave a placeholder out or repeat one; a token that
// looks like a placeholder stays as typed.
TEST(QueryParser, MessagesFillTheirPlaceholdersOnce) {
  const QueryParse parsed = QueryParser::parse(QStringLiteral("is:%3"));
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error->message([](const QString&) { return QStringLiteral("%2 @%1 %2 [%3] %9"); }),
            QStringLiteral("%3 @4 %3 [unread, read, starred] %9"));
}

}  // namespace
}  // namespace tidewell
