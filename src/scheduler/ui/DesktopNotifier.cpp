/*
 * Routes each new-items announcement either to the desktop notification service or to a
 * frmNotification pop-up, choosing again at every call. The pop-up path builds the window through
 * create and shownLines. It keeps a guarded pointer to the window and a copy of the feed ids it
 * lists, so a double-clicked row can be turned back into a feed. The desktop path keeps its own
 * copy of the ids for the service's open request. Both paths report the user's choice through
 * feedRequested.
 */
#include "scheduler/ui/DesktopNotifier.h"

#include "core/ui/Platform.h"
#include "l10n/clsLanguages.h"
#include "scheduler/NotificationService.h"
#include "scheduler/ui/frmNotification.h"

#include <QFileInfo>
#include <QListWidget>

namespace tidewell {

DesktopNotifier::DesktopNotifier(clsLanguages& languages, NotificationService* service, Platform& platform,
                                 QObject* parent)
    : QObject(parent), languages_(languages), service_(service), platform_(platform) {
  // With no service this lambda is never connected, and showNewItems always takes the pop-up path.
  if (service_ != nullptr) {
    // The announcement's "Open" shows the first feed it lists.
    connect(service_, &NotificationService::openRequested, this, [this] {
      // desktopFeedIds_ holds the ids of the latest desktop announcement only. An Open that
      // arrives before any announcement, or for one listing no feeds, emits nothing.
      if (!desktopFeedIds_.isEmpty()) emit feedRequested(desktopFeedIds_.first());
    });
  }
}

DesktopNotifier::~DesktopNotifier() {
  // popup_ is a QPointer, so a pop-up that has already closed and deleted itself through
  // WA_DeleteOnClose reads null here and is not deleted twice.
  if (popup_) delete popup_.data();
}

frmNotification* DesktopNotifier::create(clsLanguages& languages, Platform& platform,
                                         const NewItemsNotification& notification) {
  auto* window = new frmNotification(languages, platform);
  window->TransparencyPercentage = static_cast<qint16>(notification.transparencyPercentage);
  window->SoundFilePath = notification.soundFilePath;
  window->PlaySound = notification.playSound;
  window->AutoClose = notification.autoClose;
  window->MakeTransparent = notification.makeTransparent;
  window->CanGainFocus = notification.canGainFocus;
  window->lstResult()->addItems(shownLines(languages, notification));
  return window;
}

QStringList DesktopNotifier::shownLines(const clsLanguages& languages, const NewItemsNotification& notification) {
  // Captions and counts are used only when both match the lines one to one; otherwise the lines
  // are shown exactly as given.
  if (notification.captions.size() != notification.lines.size() ||
      notification.counts.size() != notification.lines.size()) {
    return notification.lines;
  }
  QStringList lines;
  for (qsizetype i = 0; i < notification.lines.size(); ++i) {
    // The caption fills the template's first argument and the count its second. For example, a
    // template "%1 -- %2 New Items" with "News" and 3 gives "News -- 3 New Items".
    lines << languages.getMessages(QStringLiteral("MSG_DSK_NEWITEMS"))
                 .arg(notification.captions.at(i))
                 .arg(notification.counts.at(i));
  }
  return lines;
}

void DesktopNotifier::showNewItems(const NewItemsNotification& notification) {
  // The callback is asked anew on every call, and an unset one counts as false. An unavailable
  // service also forces the pop-up.
  const bool popup = (prefersPopup_ && prefersPopup_()) || service_ == nullptr || !service_->available();
  if (popup)
    showPopup(notification);
  else
    showOnDesktop(notification);
}

void DesktopNotifier::showPopup(const NewItemsNotification& notification) {
  // The previous announcement is out of date: it goes, the new one takes its place.
  if (popup_) delete popup_.data();
  frmNotification* window = create(languages_, platform_, notification);
  popup_ = window;
  // Rows of the window's list index this copy, so it is replaced together with the window; the
  // lambda ignores rows past its end.
  popupFeedIds_ = notification.feedIds;
  connect(window, &frmNotification::lineActivated, this, [this](int row) {
    if (row < 0 || row >= popupFeedIds_.size()) return;
    emit feedRequested(popupFeedIds_.at(row));
  });
  emit popupCreated(window);
  window->show();
}

void DesktopNotifier::showOnDesktop(const NewItemsNotification& notification) {
  desktopFeedIds_ = notification.feedIds;
  const QString summary = languages_.getCaption(QStringLiteral("frmNotification_lblInfo"));
  service_->show(summary.isEmpty() ? QStringLiteral("Following Feeds Updated:") : summary,
                 shownLines(languages_, notification).join(QLatin1Char('\n')),
                 languages_.getMessages(QStringLiteral("MSG_DSK_OPEN")));
  // The pop-up plays its own sound when it loads; on this path the notifier plays it, and only for
  // a file that exists.
  if (notification.playSound && QFileInfo::exists(notification.soundFilePath))
    platform_.playSound(notification.soundFilePath);
}

}  // namespace tidewell
