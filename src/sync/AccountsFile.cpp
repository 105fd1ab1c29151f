/*
 * Reads and writes the accounts XML file with pugixml. load() parses the whole file into Account
 * values, and save() writes them back in the same attribute layout through
 * SyncFiles::writeAtomically. update() wraps a load, a caller's change and a save in one
 * QLockFile, so writers in other processes take turns. The lookups are linear scans over a loaded
 * vector.
 */
#include "sync/AccountsFile.h"

#include "core/Utilities.h"
#include "sync/SyncFiles.h"
#include "sync/SyncTexts.h"

#include <QFile>
#include <QLockFile>

#include <pugixml.hpp>

#include <sstream>

namespace tidewell {

namespace {

// How long update() waits for another holder of the lock before it fails with a "locked" error.
constexpr int kLockWaitMs = 10000;

// A missing attribute reads as an empty string, and load() relies on that for its optional fields.
QString text(const pugi::xml_node& node, const char* name) { return QString::fromUtf8(node.attribute(name).value()); }

void set(pugi::xml_node node, const char* name, const QString& value) {
  node.append_attribute(name).set_value(value.toUtf8().constData());
}

// Used when the file exists but cannot be opened; the reason given is the open error text.
ErrorInfo damaged(const QString& path, const QString& why) { return {1, path, sync_text::fileUnreadable(path, why)}; }

}  // namespace

AccountsFile::AccountsFile(const AppPaths& paths) : path_(SyncFiles::accountsFile(paths)) {}

Result<std::vector<Account>> AccountsFile::load() const {
  QFile file(path_);
  if (!file.exists()) return std::vector<Account>{};
  if (!file.open(QIODevice::ReadOnly)) return Result<std::vector<Account>>::failure(damaged(path_, file.errorString()));
  const QByteArray bytes = file.readAll();
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
  const pugi::xml_node root = document.child("accounts");
  // Both a parse error and a well-formed document without an <accounts> root are failures.
  // update() then returns before save(), so the file is never overwritten.
  if (!parsed || !root) {
    const QString why = parsed ? QStringLiteral("no <accounts>") : QString::fromUtf8(parsed.description());
    return Result<std::vector<Account>>::failure({1, path_, sync_text::fileUnreadable(path_, why)});
  }
  std::vector<Account> accounts;
  for (pugi::xml_node node : root.children("account")) {
    Account account;
    account.id = text(node, "id");
    account.kind = text(node, "kind");
    account.name = text(node, "name");
    account.url = text(node, "url");
    account.user = text(node, "user");
    // Only the exact text "1" marks the password as kept in the keyring; any other value, or no
    // attribute at all, means false.
    account.passwordInKeyring = text(node, "pwk") == QLatin1String("1");
    account.storedPassword = util::EncodeText(text(node, "pw"), false);
    if (account.id.isEmpty()) continue;
    for (pugi::xml_node category : node.children("category")) {
      account.categories.push_back({text(category, "id"), text(category, "title")});
    }
    for (pugi::xml_node feed : node.children("feed")) {
      AccountFeed f{text(feed, "id"), text(feed, "remote"), text(feed, "category"), text(feed, "title"),
                    text(feed, "url")};
      // A feed is kept only if it has a local id; an empty remote id, category, title or url is
      // allowed.
      if (!f.id.isEmpty()) account.feeds.push_back(std::move(f));
    }
    accounts.push_back(std::move(account));
  }
  return accounts;
}

Status AccountsFile::save(const std::vector<Account>& accounts) const {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version").set_value("1.0");
  declaration.append_attribute("encoding").set_value("UTF-8");
  pugi::xml_node root = document.append_child("accounts");
  for (const Account& account : accounts) {
    pugi::xml_node node = root.append_child("account");
    set(node, "id", account.id);
    set(node, "kind", account.kind);
    set(node, "name", account.name);
    set(node, "url", account.url);
    set(node, "user", account.user);
    // A keyring account stores only the flag and never a password. An empty stored password writes
    // no pw attribute at all.
    if (account.passwordInKeyring) {
      set(node, "pwk", QStringLiteral("1"));
    } else if (!account.storedPassword.isEmpty()) {
      set(node, "pw", util::EncodeText(account.storedPassword, true));
    }
    for (const AccountCategory& category : account.categories) {
      pugi::xml_node c = node.append_child("category");
      set(c, "id", category.remoteId);
      set(c, "title", category.title);
    }
    for (const AccountFeed& feed : account.feeds) {
      pugi::xml_node f = node.append_child("feed");
      set(f, "id", feed.id);
      set(f, "remote", feed.remoteId);
      set(f, "category", feed.categoryId);
      set(f, "title", feed.title);
      set(f, "url", feed.url);
    }
  }
  std::ostringstream out;
  // The document is built in memory and written in one atomic replace, so a failed write leaves
  // the old file in place.
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  const std::string bytes = out.str();
  return SyncFiles::writeAtomically(path_, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

Status AccountsFile::update(const std::function<bool(std::vector<Account>&)>& change) {
  // The lock file sits beside the accounts file. Holding it from load to save stops another update
  // from slipping in between.
  QLockFile lock(path_ + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs)) {
    return Status::failure({1, path_, sync_text::fileUnwritable(path_, QStringLiteral("locked"))});
  }
  Result<std::vector<Account>> loaded = load();
  if (!loaded) return Status::failure(loaded.error());
  std::vector<Account> accounts = std::move(loaded).value();
  // When change returns false, the save is skipped and the file is not rewritten.
  if (!change(accounts)) return Status::success();
  return save(accounts);
}

const Account* AccountsFile::byName(const std::vector<Account>& accounts, const QString& name) {
  for (const Account& account : accounts) {
    // The first match wins: if two names differ only in case, the earlier account is returned.
    if (account.name.compare(name, Qt::CaseInsensitive) == 0) return &account;
  }
  return nullptr;
}

const Account* AccountsFile::byId(const std::vector<Account>& accounts, const QString& id) {
  for (const Account& account : accounts) {
    if (account.id == id) return &account;
  }
  return nullptr;
}

const Account* AccountsFile::ofFeed(const std::vector<Account>& accounts, const QString& feedId) {
  for (const Account& account : accounts) {
    if (account.feed(feedId) != nullptr) return &account;
  }
  return nullptr;
}

}  // namespace tidewell
