#include "feeds/FeedCredentials.h"

#include "core/Utilities.h"
#include "core/mINI.h"
#include "settings/PasswordVault.h"

#include <QFileInfo>
#include <QUrl>

namespace tidewell {

namespace {

const QString kSection = QStringLiteral("feedauth");
const QString kHostSuffix = QStringLiteral(".host");
constexpr int kBufferSize = 5000;

}  // namespace

FeedCredentials::FeedCredentials(AppPaths paths, PasswordVault* vault) : paths_(std::move(paths)), vault_(vault) {}

bool FeedCredentials::hasCredentials(const QString& address) {
  const QUrl url(address.trimmed());
  return url.isValid() && !url.userInfo().isEmpty();
}

QString FeedCredentials::withoutCredentials(const QString& address) {
  if (!hasCredentials(address)) return address;
  QUrl url(address.trimmed());
  url.setUserInfo(QString());
  return url.toString();
}

QString FeedCredentials::account(const QString& feedId) const {
  return QStringLiteral("feed ") + feedId + QLatin1Char(' ') + paths_.appCfg();
}

void FeedCredentials::load() {
  if (loaded_) return;
  loaded_ = true;
  mINI ini;
  ini.SetINIFile(paths_.appCfg(), kBufferSize);
  const Result<QList<IniEntry>> entries = ini.ReadSection(kSection);
  if (!entries) return;
  for (const IniEntry& entry : entries.value()) {
    if (entry.key.endsWith(kHostSuffix)) {
      hosts_.insert(entry.key.chopped(kHostSuffix.size()), entry.value);
    } else {
      kept_.insert(entry.key, entry.value);
    }
  }
}

std::optional<QString> FeedCredentials::keep(const QString& feedId, const QString& address) {
  if (!hasCredentials(address)) return address;
  load();
  const QString secret = QUrl(address.trimmed()).userInfo(QUrl::FullyEncoded);
  const bool inKeyring = vault_ != nullptr && vault_->available() && vault_->write(account(feedId), secret);
  const QString stored = inKeyring ? QString::fromLatin1(kInKeyring) : util::EncodeText(secret, true);
  mINI ini;
  ini.SetINIFile(paths_.appCfg(), kBufferSize);
  const QString host = QUrl(address.trimmed()).host().toLower();
  if (!ini.WriteINI(kSection, feedId, stored).ok() || !ini.WriteINI(kSection, feedId + kHostSuffix, host).ok()) {
    return std::nullopt;
  }
  kept_.insert(feedId, stored);
  hosts_.insert(feedId, host);
  return withoutCredentials(address);
}

QString FeedCredentials::forFetching(const QString& storePath, const QString& address) {
  if (storePath.isEmpty() || hasCredentials(address)) return address;
  load();
  const QString feedId = QFileInfo(storePath).completeBaseName();
  const auto found = kept_.constFind(feedId);
  if (found == kept_.constEnd()) return address;
  QUrl url(address.trimmed());
  if (url.host().toLower() != hosts_.value(feedId)) return address;
  const std::optional<QString> secret = *found == QLatin1String(kInKeyring)
                                            ? (vault_ != nullptr ? vault_->read(account(feedId)) : std::nullopt)
                                            : std::optional<QString>(util::EncodeText(*found, false));
  if (!secret || secret->isEmpty()) return address;
  url.setUserInfo(*secret, QUrl::StrictMode);
  return url.isValid() ? url.toString(QUrl::FullyEncoded) : address;
}

void FeedCredentials::forget(const QString& feedId) {
  load();
  const auto found = kept_.constFind(feedId);
  if (found == kept_.constEnd()) return;
  if (*found == QLatin1String(kInKeyring) && vault_ != nullptr) vault_->remove(account(feedId));
  kept_.remove(feedId);
  hosts_.remove(feedId);
  mINI ini;
  ini.SetINIFile(paths_.appCfg(), kBufferSize);
  QList<IniEntry> entries;
  for (auto it = kept_.constBegin(); it != kept_.constEnd(); ++it) {
    entries.append({it.key(), it.value()});
    entries.append({it.key() + kHostSuffix, hosts_.value(it.key())});
  }
  (void)ini.WriteSection(kSection, entries);
}

}  // namespace tidewell
