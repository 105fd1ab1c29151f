/*
 * Maps an account's kind to a backend. Only "ttrss" is recognised, and create() fills a
 * TtrssEndpoint from the account, the given password and a program-name/version user agent.
 */
#include "sync/SyncBackends.h"

#include "core/AppIdentity.h"
#include "sync/TtrssBackend.h"

namespace tidewell {

bool SyncBackends::supports(const QString& kind) { return kind == QLatin1String("ttrss"); }

std::unique_ptr<SyncBackend> SyncBackends::create(const Account& account, const QString& password,
                                                  QNetworkAccessManager* manager) {
  if (account.kind == QLatin1String("ttrss")) {
    TtrssEndpoint endpoint;
    endpoint.server = account.url;
    endpoint.user = account.user;
    endpoint.password = password;
    endpoint.userAgent = (AppIdentity().programName + QLatin1Char('/') + AppIdentity().version).toUtf8();
    return std::make_unique<TtrssBackend>(manager, std::move(endpoint));
  }
  // Any other kind gives nullptr, which AccountSyncRun reports as a failed account with
  // SyncError::NoAccount.
  return nullptr;
}

}  // namespace tidewell
