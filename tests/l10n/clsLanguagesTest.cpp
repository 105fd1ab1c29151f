/*
 * Tests clsLanguages against localization files written into a temporary home. The areas covered
 * are the built-in English message table, case-insensitive lookup of captions and messages with
 * identity tokens filled in, loading one language group, tolerance of damaged or oversized files,
 * checks on downloaded updates, and writing the English group back. The fixture gives a fresh
 * clsLanguages both paths of its TempHome, so each test starts from the defaults with no file
 * until writeFile puts one there. ListLanguages reads the file as it is on disk, while captions
 * change only after loadLanguage.
 */
#include "core/AppIdentity.h"
#include "l10n/clsLanguages.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tidewell;
using tidewell::test::TempHome;

namespace {

// A localization file in the shipped layout, lines joined with the given break.
QByteArray localizationFile(const QList<QPair<QString, QStringList>>& groups, const QByteArray& lineBreak = "\r\n") {
  // The header block comes before every group. Each group then opens with its xml:lang attribute,
  // name and TRANSLATION_ITEMS wrapper, so tests that rename or strip tags can find them by their
  // exact text.
  QStringList lines = {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), QStringLiteral("<XML_DIZ_INFO>"),
                       QStringLiteral("<LOCALIZATION_FILE_INFO>"),
                       QStringLiteral("<LOCALIZATION_FILE_VERSION>1.0</LOCALIZATION_FILE_VERSION>"),
                       QStringLiteral("</LOCALIZATION_FILE_INFO>")};
  for (const auto& [name, items] : groups) {
    lines << QStringLiteral("<LANGUAGE_GROUP xml:lang=\"xx\">")
          << QStringLiteral("<LANGUAGE_NAME>%1</LANGUAGE_NAME>").arg(name)
          << QStringLiteral("<DESCRIPTION>test</DESCRIPTION>") << QStringLiteral("<TRANSLATION_ITEMS>");
    // Entry lines are indented by two spaces, so every test that loads them shows the reader
    // accepts leading whitespace before a key.
    for (const QString& item : items) lines << QStringLiteral("  ") + item;
    lines << QStringLiteral("</TRANSLATION_ITEMS>") << QStringLiteral("</LANGUAGE_GROUP>");
  }
  lines << QStringLiteral("</XML_DIZ_INFO>");
  // Joining and then appending one more break gives every line its break, the last one included.
  // With the default CRLF, the damaged-file test can find the closing tags and their breaks
  // verbatim.
  return lines.join(QString::fromLatin1(lineBreak)).toUtf8() + lineBreak;
}

// FRMMAIN_CAPTION carries a [ProgramName] token that getCaption fills from the identity.
const QStringList kEnglish = {
    QStringLiteral("<frmMain_cmdAddFeed>Add Feed</frmMain_cmdAddFeed>"),
    QStringLiteral("<MSG_DELETE3>Continue, please?</MSG_DELETE3>"),
    QStringLiteral("<FRMMAIN_CAPTION>[ProgramName] main</FRMMAIN_CAPTION>"),
};
// Covers non-ASCII text, an empty translation, a lower-case key whose tokens are in mixed case,
// and a line missing its closing tag followed by a complete entry of the same key.
const QStringList kGerman = {
    QStringLiteral("<frmMain_cmdAddFeed>Feed hinzufügen</frmMain_cmdAddFeed>"),
    QStringLiteral("<MSG_BUSY>beschäftigt</MSG_BUSY>"),
    QStringLiteral("<MSG_DELETE1></MSG_DELETE1>"),
    QStringLiteral("<msg_tray>[programname] von [COMPANYNAME], [website]</msg_tray>"),
    QStringLiteral("<frmMain_lblBroken>ohne Ende"),
    QStringLiteral("<frmMain_lblBroken>zweite Zeile</frmMain_lblBroken>"),
};

class LanguagesTest : public ::testing::Test {
 protected:
  // Writes the bytes unchanged, for tests that damage or re-encode the text before storing it.
  void writeFile(const QByteArray& bytes) { home.write(QStringLiteral("Localization.txt"), bytes); }
  void writeFile(const QList<QPair<QString, QStringList>>& groups, const QByteArray& lineBreak = "\r\n") {
    writeFile(localizationFile(groups, lineBreak));
  }

  // Declared before languages: members are built in declaration order, and the initializer of
  // languages reads home.path().
  TempHome home;
  // Default identity; the tests compare filled tokens against its programName, companyName and
  // website.
  AppIdentity identity;
  // The shipped Localization.txt must not stand in for the test's own.
  clsLanguages languages{identity, AppPaths(home.path(), home.path())};
};

TEST_F(LanguagesTest, DefaultMessagesAreRegisteredInOrder) {
  const auto& defaults = clsLanguages::defaultMessages();
  // A fresh object holds exactly the built-in table and nothing from a file.
  EXPECT_EQ(languages.messageCount(), defaults.size());
  // Features add their messages after the shipped ones.
  ASSERT_GT(defaults.size(), 17);
  EXPECT_EQ(defaults.first().first, QStringLiteral("MSG_DELETE1"));
  EXPECT_EQ(defaults[15].first, QStringLiteral("MSG_TRAY"));
  EXPECT_EQ(defaults[16].first, QStringLiteral("MSG_DOWNLOADED"));
  EXPECT_FALSE(languages.getMessages(QStringLiteral("MSG_DOWNLOADED")).isEmpty());
  // The default tray message ends with a quote character, which the lookup keeps.
  EXPECT_TRUE(languages.getMessages(QStringLiteral("MSG_TRAY")).endsWith(QLatin1Char('"')));
  // Upper-cased first character, as every message is returned.
  EXPECT_EQ(languages.getMessages(QStringLiteral("MSG_MINIMIZED")), QStringLiteral("Is minimized here!"));
  // Its key has the form that captionMessageKey builds for frmScheduler.
  EXPECT_EQ(languages.getMessages(QStringLiteral("CAPTION_FRMSCHEDULER")), QStringLiteral("Scheduler"));
}

TEST_F(LanguagesTest, MessageLookupIgnoresCaseAndFillsTheIdentity) {
  // The lower-case key still finds MSG_BUSY.
  EXPECT_EQ(languages.getMessages(QStringLiteral("msg_busy")),
            QStringLiteral("Application is currently busy in executing Feed Check process. Interface cannot be closed; "
                           "please try again later."));
  // An unknown key yields an empty string, not the key itself.
  EXPECT_EQ(languages.getMessages(QStringLiteral("MSG_NEVER_REGISTERED")), QString());

  // Registers a new key at run time. getMessages replaces [programname] and [COMPANYNAME] whatever
  // their case, but leaves [Website] as written.
  languages.setMessage(QStringLiteral("MSG_ABOUT"), QStringLiteral("[programname] by [COMPANYNAME], see [Website]"));
  EXPECT_EQ(languages.getMessages(QStringLiteral("msg_about")),
            identity.programName + QStringLiteral(" by ") + identity.companyName + QStringLiteral(", see [Website]"));

  // No duplicate check: the first registration wins.
  languages.setMessage(QStringLiteral("MSG_BUSY"), QStringLiteral("second"));
  // The earlier MSG_BUSY text still comes back, so the second setMessage left the registered text
  // unchanged.
  EXPECT_TRUE(languages.getMessages(QStringLiteral("MSG_BUSY")).startsWith(QStringLiteral("Application")));
}

// The table was 201 slots and dropped every message past them without a
// word; the program's features need more.
TEST_F(LanguagesTest, MessagesPastTheOldTableSizeAreKept) {
  // The count is taken first because the built-in table size is not fixed by this test.
  const int shipped = languages.messageCount();
  for (int i = 0; i < 300; ++i) {
    languages.setMessage(QStringLiteral("MSG_FILL%1").arg(i), QStringLiteral("fill %1").arg(i));
  }
  // Each of the 300 keys is distinct, so the count grows by exactly 300.
  EXPECT_EQ(languages.messageCount(), shipped + 300);
  // The stored "fill 0" comes back with its first letter raised.
  EXPECT_EQ(languages.getMessages(QStringLiteral("MSG_FILL0")), QStringLiteral("Fill 0"));
  EXPECT_EQ(languages.getMessages(QStringLiteral("MSG_FILL299")), QStringLiteral("Fill 299"));
}

TEST_F(LanguagesTest, LoadingALanguageTranslatesCaptionsAndMessages) {
  writeFile({{QStringLiteral("English"), kEnglish}, {QStringLiteral("Deutsch"), kGerman}});
  // Writing the file is enough for LangFileExists; nothing needs to be loaded.
  ASSERT_TRUE(languages.LangFileExists());
  // Names are listed in the order their groups appear in the file.
  EXPECT_EQ(languages.ListLanguages(), (QStringList{QStringLiteral("English"), QStringLiteral("Deutsch")}));

  // The lower-case name still selects the Deutsch group.
  languages.loadLanguage(QStringLiteral("deutsch"));
  EXPECT_EQ(languages.getCaption(QStringLiteral("FRMMAIN_CMDADDFEED")), QStringLiteral("Feed hinzufügen"));
  // The loaded translation overrides the built-in message, with its first letter raised.
  EXPECT_EQ(languages.getMessages(QStringLiteral("MSG_BUSY")), QStringLiteral("Beschäftigt"));
  // A lower-case token at the start is replaced and the result capitalized; the caption replaces [Website] too.
  EXPECT_EQ(
      languages.getCaption(QStringLiteral("MSG_TRAY")),
      identity.programName + QStringLiteral(" von ") + identity.companyName + QStringLiteral(", ") + identity.website);
  // An empty translation keeps the English default.
  EXPECT_EQ(languages.getCaption(QStringLiteral("MSG_DELETE1")), QString());
  // getCaption gives the empty translation as it stands, while getMessages falls back to the
  // built-in English text.
  EXPECT_EQ(languages.getMessages(QStringLiteral("MSG_DELETE1")), QStringLiteral("You are attempting to delete the "));
  // A line without its closing tag is no entry; a later complete one is.
  EXPECT_EQ(languages.getCaption(QStringLiteral("frmMain_lblBroken")), QStringLiteral("Zweite Zeile"));
  // Keys of the German group only: the English one was not loaded.
  EXPECT_EQ(languages.getCaption(QStringLiteral("FRMMAIN_CAPTION")), QString());

  // A language the file does not hold applies its English group.
  languages.loadLanguage(QStringLiteral("Klingon"));
  // The English group is now the loaded one, so its captions apply and the German ones are gone.
  EXPECT_EQ(languages.getCaption(QStringLiteral("frmMain_cmdAddFeed")), QStringLiteral("Add Feed"));
  // Key matching ignores case, and the [ProgramName] token in the English group is filled.
  EXPECT_EQ(languages.getCaption(QStringLiteral("frmmain_caption")), identity.programName + QStringLiteral(" main"));
  EXPECT_EQ(languages.getMessages(QStringLiteral("MSG_DELETE3")), QStringLiteral("Continue, please?"));
}

TEST_F(LanguagesTest, LinuxLineBreaksAndAlternativeTagSpellingsWork) {
  QByteArray text = localizationFile({{QStringLiteral("Deutsch"), kGerman}}, "\n");
  // Mixed-case closing and name tags, together with bare LF breaks, must still yield one named
  // group.
  text.replace("</LANGUAGE_GROUP>", "</Language_group>");
  text.replace("<LANGUAGE_NAME>Deutsch</LANGUAGE_NAME>", "<language_name>Deutsch</language_name>");
  writeFile(text);
  EXPECT_EQ(languages.ListLanguages(), QStringList{QStringLiteral("Deutsch")});
  languages.loadLanguage(QStringLiteral("Deutsch"));
  EXPECT_EQ(languages.getCaption(QStringLiteral("frmMain_cmdAddFeed")), QStringLiteral("Feed hinzufügen"));
}

TEST_F(LanguagesTest, NoFileOrNoMatchingGroupKeepsTheDefaults) {
  // No file has been written yet in this test.
  EXPECT_FALSE(languages.LangFileExists());
  EXPECT_TRUE(languages.ListLanguages().isEmpty());
  languages.loadLanguage(QStringLiteral("Deutsch"));
  // translationLines stays empty when no group was loaded.
  EXPECT_TRUE(languages.translationLines().isEmpty());
  EXPECT_EQ(languages.getMessages(QStringLiteral("MSG_DELETE3")), QStringLiteral("Continue?"));

  // The file holds only a Français group, so there is neither the requested group nor an English
  // one to fall back on.
  writeFile({{QStringLiteral("Français"), {QStringLiteral("<MSG_DELETE3>Continuer ?</MSG_DELETE3>")}}});
  languages.loadLanguage(QStringLiteral("Deutsch"));
  EXPECT_TRUE(languages.translationLines().isEmpty());
  EXPECT_EQ(languages.getMessages(QStringLiteral("MSG_DELETE3")), QStringLiteral("Continue?"));
}

TEST_F(LanguagesTest, DamagedFilesLoadWhatTheyCan) {
  QByteArray unclosed = localizationFile({{QStringLiteral("English"), kEnglish}, {QStringLiteral("Deutsch"), kGerman}});
  // Strips the closers after the last group, so the file ends inside its TRANSLATION_ITEMS.
  unclosed.replace("</TRANSLATION_ITEMS>\r\n</LANGUAGE_GROUP>\r\n</XML_DIZ_INFO>", "");
  QByteArray unclosedFirst =
      localizationFile({{QStringLiteral("Deutsch"), kGerman}, {QStringLiteral("English"), kEnglish}});
  unclosedFirst.replace("</LANGUAGE_GROUP>", "");  // every group: each ends where the next begins

  QStringList many;
  // Ten thousand distinct keys in one group; the last one must still be reachable.
  for (int i = 0; i < 10000; ++i) many << QStringLiteral("<KEY_%1>value %1</KEY_%1>").arg(i);
  QByteArray invalidUtf8 = localizationFile({{QStringLiteral("Deutsch"), kGerman}});
  // Splices bytes into the word so the file is no longer valid UTF-8; other entries in the same
  // group must still load.
  invalidUtf8.replace("beschäftigt",
                      "besch\xe4\xff\xfe"
                      "ftigt");
  // Re-encodes the whole file as Latin-1, so its umlauts are single bytes.
  const QByteArray latin1 = QString::fromUtf8(localizationFile({{QStringLiteral("Deutsch"), kGerman}})).toLatin1();
  // Prepends a byte order mark to an otherwise valid UTF-8 file.
  QByteArray withBom = "\xef\xbb\xbf" + localizationFile({{QStringLiteral("Deutsch"), kGerman}});

  struct Case {
    const char* name;
    QByteArray file;
    QString language;
    QString key;
    QString expected;
    QStringList languages;
  };
  // Each case gives the file bytes, the language to load, one key to look up with its expected
  // caption, and the names ListLanguages should report.
  const Case cases[] = {
      {"no groups",
       "<?xml version=\"1.0\"?>\r\n<XML_DIZ_INFO>\r\n<MSG_BUSY>x</MSG_BUSY>\r\n</XML_DIZ_INFO>\r\n",
       "Deutsch",
       "MSG_BUSY",
       "",
       {}},
      {"empty file", "", "English", "MSG_BUSY", "", {}},
      {"last group unclosed", unclosed, "Deutsch", "frmMain_cmdAddFeed", "Feed hinzufügen", {"English", "Deutsch"}},
      {"groups without closing tags",
       unclosedFirst,
       "English",
       "frmMain_cmdAddFeed",
       "Add Feed",
       {"Deutsch", "English"}},
      {"10,000 lines", localizationFile({{QStringLiteral("Big"), many}}), "Big", "key_9999", "Value 9999", {"Big"}},
      // One damaged sequence costs only itself; a file in the legacy code page still reads.
      {"invalid UTF-8", invalidUtf8, "Deutsch", "frmMain_cmdAddFeed", "Feed hinzufügen", {"Deutsch"}},
      {"Windows-1252 file", latin1, "Deutsch", "MSG_BUSY", "Beschäftigt", {"Deutsch"}},
      {"byte order mark", withBom, "Deutsch", "frmMain_cmdAddFeed", "Feed hinzufügen", {"Deutsch"}},
      {"binary garbage", QByteArray("\0\x01<LANGUAGE_GROUP\xff\0<<>>", 21), "English", "x", "", {}},
  };
  // One fixture object serves every case: each case overwrites the file and reloads, so each
  // expectation rests on that case's file alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(c.file);
    languages.loadLanguage(c.language);
    // Expected captions are raised at their first letter, for example "value 9999" read back as
    // "Value 9999".
    EXPECT_EQ(languages.getCaption(c.key), c.expected);
    EXPECT_EQ(languages.ListLanguages(), c.languages);
  }
}

// A file past the size bound is not read at all: the program speaks its
// built-in English at once rather than working through megabytes of lines.
TEST_F(LanguagesTest, AnOversizedFileIsNotRead) {
  QStringList german = kGerman;
  const QString filler = QStringLiteral("<MSG_WND_ROOT>%1</MSG_WND_ROOT>").arg(QString(1000, QLatin1Char('x')));
  // Each filler line has 1,000 x's between its tags, 1,029 characters. Appending goes on while the
  // running count is at most kMaxFileBytes, so the total ends up past it; being ASCII, the byte
  // count is at least the character count.
  for (qint64 size = 0; size <= clsLanguages::kMaxFileBytes; size += filler.size()) german << filler;
  writeFile({{QStringLiteral("Deutsch"), german}});
  // Guards the premise: without it, a later pass could come from the file being read normally.
  ASSERT_GT(QFileInfo(home.file(QStringLiteral("Localization.txt"))).size(), clsLanguages::kMaxFileBytes);
  languages.loadLanguage(QStringLiteral("Deutsch"));
  // A second object on the same paths that never loaded anything gives the built-in reference
  // text.
  const clsLanguages untranslated{identity, AppPaths(home.path(), home.path())};
  EXPECT_EQ(languages.getMessages(QStringLiteral("MSG_BUSY")), untranslated.getMessages(QStringLiteral("MSG_BUSY")));
  EXPECT_TRUE(languages.translationLines().isEmpty());
  // Even the language list is empty, showing that the file was not read for names either.
  EXPECT_TRUE(languages.ListLanguages().isEmpty());
}

// An update replaces the file only when it is one: within the bound, with
// named groups whose lines are entries, each of a key the program knows.
TEST_F(LanguagesTest, AnUpdateIsCheckedBeforeItIsTaken) {
  // The file in use holds the English group. The case below shows a key found only in that file is
  // accepted.
  writeFile({{QStringLiteral("English"), kEnglish}});
  struct Case {
    const char* name;
    QString text;
    bool valid;
  };
  // 3,000 entries of over 1,000 characters each, meant to go past the size bound.
  const QString tooBig = QString::fromUtf8(
      localizationFile({{QStringLiteral("English"),
                         QStringList(3000, QStringLiteral("<MSG_BUSY>%1</MSG_BUSY>").arg(QString(1000, 'x')))}}));
  const Case cases[] = {
      {"known keys", QString::fromUtf8(localizationFile({{QStringLiteral("Deutsch"), kGerman.mid(0, 3)}})), true},
      {"a key of the file in use", QString::fromUtf8(localizationFile({{QStringLiteral("X"), kEnglish.mid(0, 1)}})),
       true},
      {"only the tag", QStringLiteral("<html><body>see <TRANSLATION_ITEMS> here</body></html>"), false},
      {"an unknown key", QString::fromUtf8(localizationFile({{QStringLiteral("X"), {"<evil_key>x</evil_key>"}}})),
       false},
      {"a broken line", QString::fromUtf8(localizationFile({{QStringLiteral("X"), {"<MSG_BUSY>unclosed"}}})), false},
      {"a group without a name", QString::fromUtf8(localizationFile({{QString(), kGerman.mid(0, 1)}})), false},
      {"past the bound", tooBig, false},
  };
  // The case name is streamed into the failure message to show which case failed.
  for (const Case& c : cases) EXPECT_EQ(languages.isValidUpdate(c.text), c.valid) << c.name;
}

TEST_F(LanguagesTest, TrimPathRemovesOneTrailingSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program\\", "C:\\Program"}, {"/opt/tidewell/", "/opt/tidewell"}, {"/opt", "/opt"}, {"", ""}};
  for (const auto& [path, expected] : cases) EXPECT_EQ(clsLanguages::LangTrimPath(path), QString(expected)) << path;
}

TEST_F(LanguagesTest, AnAppendedEnglishGroupReadsBack) {
  writeFile({{QStringLiteral("Deutsch"), kGerman}});
  // Snapshot taken so the test can show the write only appends.
  const QByteArray before = home.read(QStringLiteral("Localization.txt"));
  // The key helpers build these forms: tabKey adds TABS and the index, columnKey adds COL and the
  // index, arrayKey joins the index straight onto the control, and windowCaptionKey gives
  // FORM_CAPTION in upper case.
  const QList<QPair<QString, QString>> entries = {
      {clsLanguages::controlKey(QStringLiteral("frmMain"), QStringLiteral("cmdAddFeed")), QStringLiteral("Add Feed")},
      {clsLanguages::tabKey(QStringLiteral("frmMain"), QStringLiteral("tabs"), 2), QStringLiteral("Second")},
      {clsLanguages::columnKey(QStringLiteral("frmMain"), QStringLiteral("lstItems"), 1), QStringLiteral("Title")},
      {clsLanguages::arrayKey(QStringLiteral("frmAppSettings"), QStringLiteral("optClose"), 1), QStringLiteral("Tray")},
      {clsLanguages::controlKey(QStringLiteral("frmMain"), QStringLiteral("lblNote")), QStringLiteral("two\nlines")},
      {clsLanguages::windowCaptionKey(QStringLiteral("frmMain")), QStringLiteral("Main")},
  };
  ASSERT_TRUE(languages.writeEnglishGroup(entries));
  const QByteArray after = home.read(QStringLiteral("Localization.txt"));
  // The existing German content is kept byte for byte, and the new group follows it.
  EXPECT_TRUE(after.startsWith(before));
  // The written group uses the en tag and CRLF breaks, whatever breaks the file already had.
  EXPECT_TRUE(after.contains("<LANGUAGE_GROUP xml:lang=\"en\">\r\n"));
  EXPECT_TRUE(after.contains("<frmMain_tabs_TABS2>Second</frmMain_tabs_TABS2>\r\n"));
  EXPECT_TRUE(after.contains("<frmMain_lstItems_COL1>Title</frmMain_lstItems_COL1>\r\n"));
  EXPECT_TRUE(after.contains("<frmAppSettings_optClose1>Tray</frmAppSettings_optClose1>\r\n"));
  EXPECT_TRUE(after.contains("<FRMMAIN_CAPTION>Main</FRMMAIN_CAPTION>\r\n"));

  // The appended English group is listed after Deutsch.
  EXPECT_EQ(languages.ListLanguages(), (QStringList{QStringLiteral("Deutsch"), QStringLiteral("English")}));
  languages.loadLanguage(QStringLiteral("English"));
  EXPECT_EQ(languages.getCaption(QStringLiteral("frmMain_cmdAddFeed")), QStringLiteral("Add Feed"));
  // The entry written with an embedded newline reads back as one line joined by a space, with its
  // first letter raised.
  EXPECT_EQ(languages.getCaption(QStringLiteral("frmMain_lblNote")), QStringLiteral("Two lines"));
  EXPECT_EQ(clsLanguages::captionMessageKey(QStringLiteral("frmScheduler")), QStringLiteral("CAPTION_FRMSCHEDULER"));
}

// The developer command writes the English group again on every press: it
// replaces the group (keeping entries of windows not written this time) and
// folds the extra groups older builds appended into it, so the language
// list names English once.
TEST_F(LanguagesTest, WritingTheEnglishGroupAgainReplacesIt) {
  QByteArray file = localizationFile({{QStringLiteral("English"), kEnglish}, {QStringLiteral("Deutsch"), kGerman}});
  // Appends a second English group holding one old key, so the file names English twice before the
  // write.
  file += clsLanguages::englishGroupText({{QStringLiteral("frmOld_lblGone"), QStringLiteral("Old")}}).toUtf8();
  writeFile(file);
  const QList<QPair<QString, QString>> entries = {
      {QStringLiteral("frmMain_cmdAddFeed"), QStringLiteral("Add New Feed")},
      {QStringLiteral("frmMain_cmdEmail"), QStringLiteral("Send")}};
  ASSERT_TRUE(languages.writeEnglishGroup(entries));
  // Writes twice to show that a repeated write yields the same result.
  ASSERT_TRUE(languages.writeEnglishGroup(entries));
  // English is listed once, in the position of the original group.
  EXPECT_EQ(languages.ListLanguages(), (QStringList{QStringLiteral("English"), QStringLiteral("Deutsch")}));
  languages.loadLanguage(QStringLiteral("English"));
  EXPECT_EQ(languages.getCaption(QStringLiteral("frmMain_cmdAddFeed")), QStringLiteral("Add New Feed"));
  EXPECT_EQ(languages.getCaption(QStringLiteral("frmMain_cmdEmail")), QStringLiteral("Send"));
  // An entry of the original English group that was not written this time is kept.
  EXPECT_EQ(languages.getCaption(QStringLiteral("MSG_DELETE3")), QStringLiteral("Continue, please?"));
  // An entry of the appended extra group is folded into the single English group.
  EXPECT_EQ(languages.getCaption(QStringLiteral("frmOld_lblGone")), QStringLiteral("Old"));
  languages.loadLanguage(QStringLiteral("Deutsch"));
  // The Deutsch group is left as it was.
  EXPECT_EQ(languages.getCaption(QStringLiteral("frmMain_cmdAddFeed")), QStringLiteral("Feed hinzufügen"));
}

// A box's English text finds its message in the table: whole, with parts
// filled in at run time, or as the opening of a longer text.
TEST_F(LanguagesTest, EnglishTextsFindTheirTranslation) {
  writeFile({{QStringLiteral("Deutsch"),
              {QStringLiteral("<MSG_WND_CATNAMETITLE>Name der Kategorie?</MSG_WND_CATNAMETITLE>"),
               QStringLiteral("<MSG_WND_MOVEFEED>Von „%1“ nach „%2“?</MSG_WND_MOVEFEED>"),
               QStringLiteral("<MSG_WND_ERRORLINE>Fehler in Zeile </MSG_WND_ERRORLINE>")}}});
  // Before any group is loaded, translate returns its input unchanged.
  EXPECT_EQ(languages.translate(QStringLiteral("Category Name?")), QStringLiteral("Category Name?"));
  languages.loadLanguage(QStringLiteral("Deutsch"));
  // The cases show: a whole-text match; a template whose %1 and %2 take the quoted names from the
  // English text; a message that opens a longer text, with the rest carried over; unknown text
  // unchanged; and empty input.
  const std::pair<const char*, const char*> cases[] = {
      {"Category Name?", "Name der Kategorie?"},
      {"Are you sure you want to move selected Feed from \"News\" to \"Art\" category?", "Von „News“ nach „Art“?"},
      {"Error on Line 3\r\n\r\nNo disk", "Fehler in Zeile 3\r\n\r\nNo disk"},
      {"A text the table does not know", "A text the table does not know"},
      {"", ""},
  };
  for (const auto& [english, german] : cases) {
    EXPECT_EQ(languages.translate(QString::fromUtf8(english)), QString::fromUtf8(german)) << english;
  }
}

// The program folder's shipped file serves until the application folder has
// its own; a group written by the developer command starts from its content.
TEST_F(LanguagesTest, TheShippedFileServesUntilTheApplicationFolderHasOne) {
  // Only the program folder holds a file at first.
  home.write(QStringLiteral("program/Localization.txt"), localizationFile({{QStringLiteral("Deutsch"), kGerman}}));
  QDir(home.path()).mkpath(QStringLiteral("app"));
  // AppPaths takes the application folder first and the program folder second.
  clsLanguages shipped(identity, AppPaths(home.file(QStringLiteral("app")), home.file(QStringLiteral("program"))));
  EXPECT_TRUE(shipped.LangFileExists());
  EXPECT_EQ(shipped.ListLanguages(), QStringList{QStringLiteral("Deutsch")});

  ASSERT_TRUE(shipped.writeEnglishGroup({{QStringLiteral("frmMain_cmdAddFeed"), QStringLiteral("Add Feed")}}));
  EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("app/Localization.txt"))));
  // The copy in the application folder starts from the shipped groups, with English appended.
  EXPECT_EQ(shipped.ListLanguages(), (QStringList{QStringLiteral("Deutsch"), QStringLiteral("English")}));
  // The shipped file in the program folder is never rewritten.
  EXPECT_EQ(home.read(QStringLiteral("program/Localization.txt")),
            localizationFile({{QStringLiteral("Deutsch"), kGerman}}));
}

}  // namespace
