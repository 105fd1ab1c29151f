#pragma once

#include <QString>

namespace tidewell {

class FeedCredentials;

// Takes the user names and passwords that a feeds.fdb written before they
// were kept apart still holds in its feed addresses out of the file. Each
// one is first kept by FeedCredentials (the keyring, or AppCfg.cfg where
// there is none) and read back from there; only the addresses whose
// credentials read back are rewritten, and the file is then saved once,
// atomically, in its own format. A password is so always in at least one
// place: a failure at any step leaves it where it was.
class FeedPasswordMove {
 public:
  struct Outcome {
    int moved = 0;  // addresses now without their credentials
    int left = 0;   // addresses that keep theirs (they could not be kept elsewhere)
    bool saved = true;
  };

  // Reads feeds.fdb at feedsDb (a missing or unusable file is left alone).
  static Outcome run(const QString& feedsDb, FeedCredentials& credentials);
};

}  // namespace tidewell
