#pragma once

#include "core/AppIdentity.h"
#include "core/AppPaths.h"
#include "core/CommandLine.h"
#include "core/UserMessages.h"
#include "core/UserStore.h"
#include "feeds/CheckQueue.h"
#include "feeds/FeedCredentials.h"
#include "feeds/ItemIndex.h"
#include "feeds/ReadingJournal.h"
#include "l10n/LocalizedMessages.h"
#include "l10n/clsLanguages.h"
#include "scheduler/SchedulerState.h"
#include "settings/KeyringVault.h"
#include "settings/mSettings.h"
#include "smart/RuleBook.h"

#include <memory>

namespace tidewell {

// The program-wide state: created once by the program's entry (desktop or
// command line) and passed down by reference. Nothing reaches for a global.
struct AppContext {
  AppContext(AppPaths paths, UserStore userStore, UserMessages& messages)
      : paths(std::move(paths)), userStore(std::move(userStore)), untranslatedMessages(messages) {
    settings.setPasswordVault(&keyring);
    checks.setAddressForFetching(
        [this](const QString& storePath, const QString& url) { return feedCredentials.forFetching(storePath, url); });
  }

  AppIdentity identity;
  AppPaths paths;
  UserStore userStore;
  UserMessages& untranslatedMessages;
  clsLanguages languages{identity, paths};
  // Every box the program shows speaks the current language.
  LocalizedMessages localizedMessages{untranslatedMessages, languages};
  UserMessages& messages = localizedMessages;
  CommandSwitch commandSwitch = CommandSwitch::None;
  // The SMTP password's place when the desktop runs a keyring.
  KeyringVault keyring{QStringLiteral("Tidewell")};
  mSettings settings{paths, messages};
  // The user names and passwords in feed addresses, kept beside the SMTP password.
  FeedCredentials feedCredentials{paths, &keyring};
  QString currentLanguage = QStringLiteral("English");
  SchedulerState scheduler;
  // Opened on first use; rebuilt from the item stores when missing or damaged.
  ItemIndex itemIndex{paths};
  // The accounts' queues: a reading change of an account's feed is recorded
  // there before its store changes (local feeds record nothing).
  // Before the checks: their workers record there until they end.
  std::unique_ptr<ReadingJournal> readingJournal = accountJournal(paths);
  // Every feed check of the program, whoever asks for it.
  CheckQueue checks;
  // The user's rules, as each check's new items meet them.
  RuleBook rules{paths};

  static std::unique_ptr<ReadingJournal> accountJournal(const AppPaths& paths);
};

}  // namespace tidewell
