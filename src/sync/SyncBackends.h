#pragma once

#include "sync/Account.h"
#include "sync/SyncBackend.h"

#include <memory>

class QNetworkAccessManager;

namespace tidewell {

// The kinds of sync server this program speaks, by the kind an account names.
// A new kind (the Google Reader API) is one more SyncBackend and one more
// line here; the accounts, the sync and the windows stay as they are.
class SyncBackends {
 public:
  static bool supports(const QString& kind);
  // nullptr for a kind this program does not speak.
  static std::unique_ptr<SyncBackend> create(const Account& account, const QString& password,
                                             QNetworkAccessManager* manager);
};

}  // namespace tidewell
