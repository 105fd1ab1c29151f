// accounts.xml keeps the accounts with their trees; the password goes to the
// keyring when one runs, else into the file scrambled, as the SMTP password.

#include "settings/PasswordVault.h"
#include "support/TempHome.h"
#include "sync/AccountPasswords.h"
#include "sync/AccountsFile.h"

#include <QMap>

#include <gtest/gtest.h>

namespace tidewell {
namespace {

// Keeps secrets in a map; running_ decides both available() and what write reports. write stores
// the secret even when not running, but then returns false.
class MemoryVault : public PasswordVault {
 public:
  explicit MemoryVault(bool running) : running_(running) {}
  bool available() const override { return running_; }
  std::optional<QString> read(const QString& account) const override {
    return secrets.contains(account) ? std::optional<QString>(secrets.value(account)) : std::nullopt;
  }
  bool write(const QString& account, const QString& secret) override {
    secrets.insert(account, secret);
    return running_;
  }
  // Reports true only when an entry for the account existed.
  bool remove(const QString& account) override { return secrets.remove(account) > 0; }
  QMap<QString, QString> secrets;

 private:
  bool running_;
};

// The name carries an ampersand and quotes, the category a non-ASCII letter and the feed angle
// brackets, so the round trip goes through XML escaping and UTF-8.
Account sample() {
  Account account;
  account.id = QStringLiteral("A1");
  account.kind = QStringLiteral("ttrss");
  account.name = QStringLiteral("Home & \"Away\"");
  account.url = QStringLiteral("http://127.0.0.1:1/");
  account.user = QStringLiteral("ann");
  account.categories = {{QStringLiteral("3"), QStringLiteral("Nëws")}};
  account.feeds = {{QStringLiteral("F-1"), QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("Coast <1>"),
                    QStringLiteral("http://0.0.0.0/a.xml")}};
  return account;
}

TEST(AccountsFile, KeepsAccountsAndPasswordsWhereTheSmtpPasswordGoes) {
  // The same round trip runs once with a running keyring and once without one.
  for (const bool keyring : {true, false}) {
    test::TempHome home;
    MemoryVault vault(keyring);
    AccountPasswords passwords(home.paths(), &vault);
    AccountsFile file(home.paths());
    Account account = sample();
    // The password is stored before the account is saved, and the load below expects
    // passwordInKeyring to match keyring, so store marks on the account where the password went.
    passwords.store(account, QStringLiteral("s3cret"));
    // The callback edits the loaded list and returns true to have it written.
    ASSERT_TRUE(file.update([&](std::vector<Account>& accounts) {
                      accounts.push_back(account);
                      return true;
                    })
                    .ok());

    const std::vector<Account> loaded = file.load().value();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].feeds, account.feeds);
    EXPECT_EQ(loaded[0].categories, account.categories);
    EXPECT_EQ(loaded[0].name, account.name);
    EXPECT_EQ(loaded[0].passwordInKeyring, keyring);
    EXPECT_EQ(passwords.read(loaded[0]), "s3cret") << keyring;
    const QByteArray bytes = home.read(QStringLiteral("accounts.xml"));
    // The plain password never appears in the file, whichever way it was stored.
    EXPECT_FALSE(bytes.contains("s3cret"));
    // A pw attribute exists only when there was no keyring to hold the password.
    EXPECT_EQ(bytes.contains(" pw=\""), !keyring);
    EXPECT_EQ(AccountsFile::ofFeed(loaded, QStringLiteral("F-1")), &loaded[0]);
    EXPECT_EQ(AccountsFile::ofFeed(loaded, QStringLiteral("F-2")), nullptr);
    // byName ignores case: "home & \"AWAY\"" finds the account named "Home & \"Away\"".
    EXPECT_EQ(AccountsFile::byName(loaded, QStringLiteral("home & \"AWAY\"")), &loaded[0]);
  }
}

TEST(AccountsFile, AFileThatIsNotAnAccountsFileIsLeftAlone) {
  test::TempHome home;
  home.write(QStringLiteral("accounts.xml"), "<feeds/>");
  AccountsFile file(home.paths());
  // A file whose root is not an accounts list fails to load, and update refuses to write over it,
  // leaving its bytes as they were.
  EXPECT_FALSE(file.load().ok());
  EXPECT_FALSE(file.update([](std::vector<Account>&) { return true; }).ok());
  EXPECT_EQ(home.read(QStringLiteral("accounts.xml")), "<feeds/>");
}

}  // namespace
}  // namespace tidewell
