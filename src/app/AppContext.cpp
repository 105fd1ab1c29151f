/*
 * Supplies AppContext's reading journal as an AccountReadingJournal over the program's paths.
 */
#include "app/AppContext.h"

#include "sync/AccountReadingJournal.h"

namespace tidewell {

std::unique_ptr<ReadingJournal> AppContext::accountJournal(const AppPaths& paths) {
  return std::make_unique<AccountReadingJournal>(paths);
}

}  // namespace tidewell
