#pragma once

namespace tidewell {

// The number of a sync's ErrorInfo: what kind of fault it met.
enum class SyncError {
  None = 0,
  LoginRefused = 1,  // LOGIN_ERROR
  ApiDisabled,       // API_DISABLED: the user's "Enable API" preference is off
  SessionLost,       // NOT_LOGGED_IN again after a new sign-in
  Unreachable,       // no connection (refused, no such host, cut off)
  TimedOut,          // no whole answer in time
  HttpStatus,        // an HTTP status other than 200
  NotJson,           // the body is not a JSON object
  TooLarge,          // the body passed the cap
  BadAnswer,         // JSON without what it must hold
  Refused,           // any other error the server names
  Busy,              // another sync of the account runs
  LocalFiles,        // the account's or the items' files could not be read or written
  NoAccount,         // no such account, or one of a kind this program cannot sync
  Stopped,           // abort() was called
};

}  // namespace tidewell
