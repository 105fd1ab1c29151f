/*
 * Drives the frmLanguage window through a Harness built on AppFixture, whose stored language
 * starts as English. Picking an entry in the combo box stores the language in the user settings
 * and the context, calls the apply callback and translates the window. The update button downloads
 * a file from a local TestHttpServer and keeps it only when it passes the checks. The translate
 * button opens the localization file through the fake platform.
 */
#include "app/AppContext.h"
#include "l10n/ui/frmLanguage.h"
#include "support/AppFixture.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"
#include "support/ui/FakePlatform.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace tidewell;
using tidewell::test::AppFixture;
using tidewell::test::ScriptedMessages;
using tidewell::test::TempHome;
using tidewell::test::TestHttpServer;

namespace {

// The served body has a byte order mark and junk before its first bracket. Its two groups give the
// update test two names to expect in the combo.
const QByteArray kServed =
    "\xEF\xBB\xBFjunk before the file\r\n<XML_DIZ_INFO>\r\n"
    "<LANGUAGE_GROUP><LANGUAGE_NAME>English</LANGUAGE_NAME><TRANSLATION_ITEMS>\r\n"
    "<frmLanguage_Command2>Close</frmLanguage_Command2>\r\n</TRANSLATION_ITEMS></LANGUAGE_GROUP>\r\n"
    "<LANGUAGE_GROUP><LANGUAGE_NAME>Fran\xC3\xA7"
    "ais</LANGUAGE_NAME><TRANSLATION_ITEMS>\r\n"
    "<frmLanguage_Command2>Fermer</frmLanguage_Command2>\r\n</TRANSLATION_ITEMS></LANGUAGE_GROUP>\r\n"
    "</XML_DIZ_INFO>";

struct Harness : AppFixture {
  Harness() {
    // Set before the window is built, so the combo opens on English.
    context.userStore.setUserValue("Settings", "Language", "English");
    // The callback records each language it is handed, so tests can check whether anything was
    // applied.
    window = std::make_unique<frmLanguage>(context, platform, [this](const QString& language) { applied << language; });
  }
  QStringList items() const {
    QStringList out;
    for (int i = 0; i < window->Combo1()->count(); ++i) out << window->Combo1()->itemText(i);
    return out;
  }
  tidewell::test::FakePlatform platform;
  std::unique_ptr<frmLanguage> window;
  QStringList applied;
  // Alias to the list of paths the fake platform was asked to open.
  QStringList& opened = platform.opened;
};

}  // namespace

class frmLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void listsTheShippedLanguagesAndSwitchesAtOnce() {
    Harness h;
    QCOMPARE(h.window->windowTitle(), QStringLiteral("Change Language"));
    // These are the languages held by the fixture's localization file.
    QCOMPARE(h.items(), (QStringList{"English", "Deutsch"}));
    QCOMPARE(h.window->Combo1()->currentText(), QStringLiteral("English"));
    // Selecting by index 1 runs the same path as a user's choice.
    h.window->Combo1_Click(1);
    QCOMPARE(h.context.userStore.userValue("Settings", "Language", ""), QStringLiteral("Deutsch"));
    QCOMPARE(h.context.currentLanguage, QStringLiteral("Deutsch"));
    QCOMPARE(h.applied, QStringList{"Deutsch"});
    // The window itself is translated as part of the switch.
    QCOMPARE(h.window->windowTitle(), QStringLiteral("Sprache ändern"));
    QCOMPARE(h.window->Command2()->text(), QStringLiteral("Schließen"));
    QCOMPARE(h.context.languages.getMessages("MSG_DELETE3"), QStringLiteral("Fortfahren?"));
    // And back: English captions and messages return.
    h.window->Combo1_Click(0);
    QCOMPARE(h.window->Command2()->text(), QStringLiteral("Close"));
    QCOMPARE(h.context.languages.getMessages("MSG_DELETE3"), QStringLiteral("Continue?"));
  }

  void thePromptChangesNothing() {
    Harness h;
    // Appends the prompt entry as the last item; choosing it must store and apply nothing.
    h.window->Combo1()->addItem(frmLanguage::kPrompt);
    h.window->Combo1_Click(h.window->Combo1()->count() - 1);
    QVERIFY(h.applied.isEmpty());
    QCOMPARE(h.context.userStore.userValue("Settings", "Language", ""), QStringLiteral("English"));
  }

  void updateStoresTheFileFromItsFirstBracket() {
    Harness h;
    TestHttpServer server;
    server.route(QStringLiteral("/lang/1/Localization.txt"), {.body = kServed, .contentType = "text/plain"});
    h.window->languageBaseUrl = server.url(QStringLiteral("/lang/")).toString();
    // The update address is the base address followed by 1/Localization.txt.
    QCOMPARE(h.window->updateUrl(), server.url(QStringLiteral("/lang/1/Localization.txt")).toString());
    QSignalSpy done(h.window.get(), &frmLanguage::updateFinished);
    // Returns true once the download has started, without waiting for it.
    QVERIFY(h.window->Command1_Click());
    // The window goes on while the file downloads; a second update waits for this one.
    QVERIFY(!h.window->Command1()->isEnabled());
    // Waits up to ten seconds for updateFinished; its first argument reports success.
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().first().toBool(), true);
    QVERIFY(h.window->Command1()->isEnabled());
    const QByteArray stored = h.home.read(QStringLiteral("Localization.txt"));
    // Everything before the first bracket is dropped, and a final CRLF is added after the last
    // tag.
    QVERIFY(stored.startsWith("<XML_DIZ_INFO>"));
    QVERIFY(stored.endsWith("</XML_DIZ_INFO>\r\n"));
    // The combo is refilled from the stored file.
    QCOMPARE(h.items(), (QStringList{"English", QStringLiteral("Français")}));
    QCOMPARE(
        h.messages.texts(),
        QStringList{QStringLiteral("The latest language file was downloaded. Choose your language from the list.")});
  }

  void aFailedUpdateKeepsTheFile_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Rows cover a failed status, a file with no items, an HTML page naming the tag, and an
    // unknown key.
    QTest::newRow("error page") << 404 << QByteArray("<html>Not found</html>");
    QTest::newRow("no translation items") << 200 << QByteArray("<XML_DIZ_INFO></XML_DIZ_INFO>");
    QTest::newRow("a page that names the tag") << 200 << QByteArray("<html><p>see <TRANSLATION_ITEMS></p></html>");
    QTest::newRow("foreign keys") << 200
                                  << QByteArray(
                                         "<XML_DIZ_INFO><LANGUAGE_GROUP><LANGUAGE_NAME>X</LANGUAGE_NAME>"
                                         "<TRANSLATION_ITEMS>\r\n<evil_key>x</evil_key>\r\n"
                                         "</TRANSLATION_ITEMS></LANGUAGE_GROUP></XML_DIZ_INFO>");
  }

  void aFailedUpdateKeepsTheFile() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    Harness h;
    // Marker content that any accepted update would overwrite.
    h.home.write(QStringLiteral("Localization.txt"), "mine");
    TestHttpServer server;
    // The star route answers every path with the row's status and body.
    server.route(QStringLiteral("*"), {.status = status, .body = body});
    h.window->languageBaseUrl = server.url(QStringLiteral("/lang/")).toString();
    QSignalSpy done(h.window.get(), &frmLanguage::updateFinished);
    QVERIFY(h.window->Command1_Click());
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().first().toBool(), false);
    QCOMPARE(h.home.read(QStringLiteral("Localization.txt")), QByteArray("mine"));
    // A rejected update shows no message.
    QVERIFY(h.messages.empty());
  }

  void translateOpensTheFile() {
    Harness h;
    h.window->Command3()->click();
    // The path handed to the platform is the one clsLanguages reports for its localization file.
    QCOMPARE(h.opened, QStringList{h.context.languages.localizationFile()});
  }

  void theBaseUrlIsABuildConstant() {
    Harness h;
    // Without a base address set by the test, the address is an https one ending in the file name.
    QVERIFY(h.window->updateUrl().startsWith("https://"));
    QVERIFY(h.window->updateUrl().endsWith("/Localization.txt"));
  }
};

QTEST_MAIN(frmLanguageTest)
#include "frmLanguageTest.moc"
