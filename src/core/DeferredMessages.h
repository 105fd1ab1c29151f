#pragma once

#include "core/UserMessages.h"

#include <QList>

namespace tidewell {

// What work on another thread would have told the user, kept to be shown on
// the window's thread afterwards (boxes belong there). Questions cannot wait
// for an answer: they are answered No and Cancel, and nothing is asked.
class DeferredMessages : public UserMessages {
 public:
  void showMessage(const QString& text, const QString& title, MessageIcon icon) override;
  bool askYesNo(const QString& text, const QString& title) override;
  bool askRetryCancel(const QString& text, const QString& title, MessageIcon icon) override;
  QString saveFileName(const QString& title, const QString& suggestedName, const QString& filter) override;

  bool empty() const { return messages_.isEmpty(); }
  // Shows what was kept, in order, and forgets it.
  void replayTo(UserMessages& messages);

 private:
  struct Message {
    QString text;
    QString title;
    MessageIcon icon;
  };
  QList<Message> messages_;
};

}  // namespace tidewell
