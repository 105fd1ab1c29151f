#include "feeds/FeedPasswordMove.h"

#include "feeds/FeedCredentials.h"
#include "settings/PasswordVault.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>

namespace tidewell {
namespace {

using test::TempHome;

class MemoryVault : public PasswordVault {
 public:
  explicit MemoryVault(bool takes) : takes_(takes) {}
  bool available() const override { return true; }
  std::optional<QString> read(const QString& account) const override {
    return secrets.contains(account) ? std::optional<QString>(secrets.value(account)) : std::nullopt;
  }
  bool write(const QString& account, const QString& secret) override {
    if (takes_) secrets.insert(account, secret);
    return takes_;
  }
  bool remove(const QString& account) override { return secrets.remove(account) > 0; }
  QMap<QString, QString> secrets;

 private:
  bool takes_;
};

const QString kPrivateId = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");

// feeds.fdb as an older version wrote it: one address with its user name and
// password, one without, as the program saves the file (raw, no declaration).
const QByteArray kOldFile =
    "<categories><category name=\"News\">"
    "<feed name=\"Private\" type=\"0\" id=\"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\">"
    "http://reader:s3cr%40t@127.0.0.1:8/private.xml</feed>"
    "<feed name=\"Open\" type=\"1\" id=\"11111111-2222-3333-4444-555555555555\">http://127.0.0.1:8/open.xml</feed>"
    "</category></categories>";
const QByteArray kNewFile = QByteArray(kOldFile).replace("reader:s3cr%40t@", "");
const QString kStripped = QStringLiteral("http://127.0.0.1:8/private.xml");

QString fetched(FeedCredentials& credentials) {
  return credentials.forFetching(kPrivateId + QStringLiteral(".fdb"), kStripped);
}

// Wherever the password goes, feeds.fdb keeps its format and loses only the
// credentials, a check finds them again, and a second start changes nothing.
TEST(FeedPasswordMove, MovesPasswordsOutOfAnOldFeedList) {
  struct Case {
    const char* name;
    bool keyring;
    bool keyringTakes;
  };
  for (const Case& c : {Case{"no keyring: AppCfg.cfg", false, false}, Case{"keyring", true, true},
                        Case{"keyring that refuses: AppCfg.cfg", true, false}}) {
    SCOPED_TRACE(c.name);
    TempHome home;
    home.write(QStringLiteral("feeds.fdb"), kOldFile);
    MemoryVault vault(c.keyringTakes);
    FeedCredentials credentials(home.paths(), c.keyring ? &vault : nullptr);

    const FeedPasswordMove::Outcome outcome =
        FeedPasswordMove::run(home.file(QStringLiteral("feeds.fdb")), credentials);
    EXPECT_EQ(outcome.moved, 1);
    EXPECT_EQ(outcome.left, 0);
    EXPECT_EQ(home.read(QStringLiteral("feeds.fdb")), kNewFile);
    EXPECT_FALSE(home.read(QStringLiteral("AppCfg.cfg")).contains("s3cr"));
    EXPECT_EQ(vault.secrets.size(), c.keyringTakes ? 1 : 0);
    EXPECT_EQ(fetched(credentials), QStringLiteral("http://reader:s3cr%40t@127.0.0.1:8/private.xml"));
    // A later start (a fresh reader of AppCfg.cfg) still finds them.
    FeedCredentials later(home.paths(), c.keyring ? &vault : nullptr);
    EXPECT_EQ(fetched(later), QStringLiteral("http://reader:s3cr%40t@127.0.0.1:8/private.xml"));

    const FeedPasswordMove::Outcome again = FeedPasswordMove::run(home.file(QStringLiteral("feeds.fdb")), later);
    EXPECT_EQ(again.moved + again.left, 0);
    EXPECT_EQ(home.read(QStringLiteral("feeds.fdb")), kNewFile);
  }
}

// A password that can be kept nowhere stays where it was: the move never
// loses one, and a missing feeds.fdb is not created by it.
TEST(FeedPasswordMove, LeavesWhatItCannotKeep) {
  TempHome home;
  home.write(QStringLiteral("feeds.fdb"), kOldFile);
  // AppCfg.cfg cannot be written (a folder stands in its place), and the
  // keyring refuses.
  ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("AppCfg.cfg")));
  MemoryVault vault(false);
  FeedCredentials credentials(home.paths(), &vault);
  const FeedPasswordMove::Outcome outcome = FeedPasswordMove::run(home.file(QStringLiteral("feeds.fdb")), credentials);
  EXPECT_EQ(outcome.moved, 0);
  EXPECT_EQ(outcome.left, 1);
  EXPECT_EQ(home.read(QStringLiteral("feeds.fdb")), kOldFile);

  TempHome empty;
  FeedCredentials none(empty.paths(), nullptr);
  (void)FeedPasswordMove::run(empty.file(QStringLiteral("feeds.fdb")), none);
  EXPECT_FALSE(QFile::exists(empty.file(QStringLiteral("feeds.fdb"))));
}

}  // namespace
}  // namespace tidewell
