#pragma once

#include "core/UserMessages.h"

namespace tidewell {

// For work whose own report says what failed (an index rebuild, a sync, a
// check's worker): the files' messages stay out of it, and every question is
// answered with the cautious choice.
class SilentMessages : public UserMessages {
 public:
  void showMessage(const QString&, const QString&, MessageIcon) override {}
  bool askYesNo(const QString&, const QString&) override { return false; }
  bool askRetryCancel(const QString&, const QString&, MessageIcon) override { return false; }
  QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

}  // namespace tidewell
