/*
 * Keeps every shown message in a list, and answers every question with false or an empty file
 * name. replayTo later hands the list on to another UserMessages.
 */
#include "core/DeferredMessages.h"

#include <utility>

namespace tidewell {

void DeferredMessages::showMessage(const QString& text, const QString& title, MessageIcon icon) {
  messages_.append({text, title, icon});
}

bool DeferredMessages::askYesNo(const QString& /*text*/, const QString& /*title*/) { return false; }

bool DeferredMessages::askRetryCancel(const QString& /*text*/, const QString& /*title*/, MessageIcon /*icon*/) {
  return false;
}

QString DeferredMessages::saveFileName(const QString& /*title*/, const QString& /*suggestedName*/,
                                       const QString& /*filter*/) {
  return {};
}

void DeferredMessages::replayTo(UserMessages& messages) {
  // The list is taken out and emptied before the replay. A message shown back into this object
  // while replaying is kept for the next replay instead of changing the list being walked.
  const QList<Message> kept = std::exchange(messages_, {});
  for (const Message& message : kept) messages.showMessage(message.text, message.title, message.icon);
}

}  // namespace tidewell
