/*
 * Implements the new-items pop-up. The constructor builds a fixed-size body frame inside a
 * frameless tool window, and the first show runs Form_Load. Form_Load localises the window, sets
 * its opacity, work area and width, then starts tmrAnimate_. Each tick moves heightTwips_ by
 * kStepTwips, and reposition keeps the window's bottom on the work area's bottom, so the body is
 * uncovered from its top. Once the window is open, tmrWait_ (with AutoClose) or CloseWindow sets
 * direction_ to closing, and the last shrinking tick closes the window. Focus the window receives
 * is handed back unless CanGainFocus.
 */
#include "scheduler/ui/frmNotification.h"

#include "core/ui/Platform.h"
#include "l10n/clsLanguages.h"
#include "l10n/ui/WindowLocalizer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>

#include <cmath>

namespace tidewell {

namespace {

// At 96 logical dpi a pixel is 1440 / 96 = 15 twips, so kWidthTwips 5505 becomes 367 pixels and
// kHeightTwips 1650 becomes 110 pixels.
constexpr double kTwipsPerInch = 1440.0;

// The window is an announcement: a screen reader speaks an object of the
// notification role when it appears, without it taking the focus.
QAccessibleInterface* notificationAccessible(const QString& className, QObject* object) {
  // Returning null for anything but a frmNotification widget leaves every other class to the other
  // factories.
  if (className != QLatin1String(frmNotification::staticMetaObject.className()) || !object || !object->isWidgetType()) {
    return nullptr;
  }
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}

}  // namespace

frmNotification::frmNotification(clsLanguages& languages, Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      languages_(languages),
      platform_(platform) {
  // The function-local static runs the lambda once per process, so the factory is installed by the
  // first window only.
  static const bool accessibleRole = [] {
    QAccessible::installFactory(notificationAccessible);
    return true;
  }();
  (void)accessibleRole;
  setObjectName(QStringLiteral("frmNotification"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Together with the window flags, these keep the pop-up from taking the focus away from the
  // window in use; takeKeyboardFocus undoes them.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);

  // The content keeps its full size while the window grows over it, so the
  // slide uncovers it from the top like a blind.
  body_ = new QFrame(this);
  body_->setObjectName(QStringLiteral("picBody"));
  picSide_ = new QLabel(body_);
  picSide_->setObjectName(QStringLiteral("picSide"));
  picSide_->setPixmap(QIcon(QStringLiteral(":/icons/app-32.png")).pixmap(32, 32));
  picSide_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  lblInfo_ = new QLabel(QStringLiteral("Following Feeds Updated:"), body_);
  lblInfo_->setObjectName(QStringLiteral("lblInfo"));
  QFont bold = lblInfo_->font();
  bold.setBold(true);
  lblInfo_->setFont(bold);
  lstResult_ = new QListWidget(body_);
  lstResult_->setObjectName(QStringLiteral("lstResult"));
  lstResult_->setFocusPolicy(Qt::NoFocus);
  // row() counts from 0, matching the index into DesktopNotifier's copy of feed ids.
  connect(lstResult_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { emit lineActivated(lstResult_->row(item)); });
  // Lets eventFilter act on Return and Escape pressed in the list.
  lstResult_->installEventFilter(this);
  // Colours from the palette, light or dark with the program.
  lstResult_->setStyleSheet(
      QStringLiteral("QListWidget { background: palette(base); border: 1px solid palette(mid); }"));
  picClose_ = new QLabel(body_);
  picClose_->setObjectName(QStringLiteral("picClose"));
  picClose_->setPixmap(style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(12, 12));
  picClose_->setCursor(Qt::PointingHandCursor);
  lblClose_ = new QLabel(QStringLiteral("Close Window"), body_);
  lblClose_->setObjectName(QStringLiteral("lblClose"));
  lblClose_->setCursor(Qt::PointingHandCursor);
  lblClose_->setStyleSheet(QStringLiteral("QLabel { color: palette(link); text-decoration: underline; }"));
  // QLabel has no click signal, so mouse releases on both close controls are caught in
  // eventFilter.
  for (QLabel* control : {picClose_, lblClose_}) control->installEventFilter(this);

  auto* layout = new QGridLayout(body_);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  // The side icon spans all three rows of column 0; the close icon and text share the bottom row,
  // and column 1 takes the spare width.
  layout->addWidget(picSide_, 0, 0, 3, 1);
  layout->addWidget(lblInfo_, 0, 1, 1, 2);
  layout->addWidget(lstResult_, 1, 1, 1, 2);
  layout->addWidget(picClose_, 2, 1, Qt::AlignRight);
  layout->addWidget(lblClose_, 2, 2, Qt::AlignLeft);
  layout->setColumnStretch(1, 1);
  body_->setStyleSheet(
      QStringLiteral("QFrame#picBody { background: palette(window); border: 1px solid palette(mid); }"));

  tmrAnimate_.setInterval(kTickMs);
  connect(&tmrAnimate_, &QTimer::timeout, this, &frmNotification::tmrAnimate_Timer);
  connect(&tmrWait_, &QTimer::timeout, this, &frmNotification::tmrWait_Timer);
}

double frmNotification::twipsPerPixelX() const {
  const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  // A screen that reports no dpi, or no screen at all, falls back to 96 dpi, which is 15 twips a
  // pixel.
  const double dpi = s != nullptr && s->logicalDotsPerInchX() > 0 ? s->logicalDotsPerInchX() : 96.0;
  return kTwipsPerInch / dpi;
}

double frmNotification::twipsPerPixelY() const {
  const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  const double dpi = s != nullptr && s->logicalDotsPerInchY() > 0 ? s->logicalDotsPerInchY() : 96.0;
  return kTwipsPerInch / dpi;
}

int frmNotification::alphaFor(int transparencyPercentage) {
  // For example, 20 percent gives lround(0.8 × 255) = 204 and 100 percent gives 0. Values outside
  // 0..100 leave 0..255 and become 1, e.g. -10 gives 281.
  const long value = std::lround((100.0 - transparencyPercentage) / 100.0 * 255.0);
  return value < 0 || value > 255 ? 1 : static_cast<int>(value);
}

void frmNotification::showEvent(QShowEvent* event) {
  // loaded_ limits Form_Load to the first show, so hiding and showing the window again does not
  // restart the slide.
  if (!loaded_) Form_Load();
  QWidget::showEvent(event);
  // If showing activated the window, the window active before it gets the focus back at once.
  giveFocusBack();
}

void frmNotification::Form_Load() {
  loaded_ = true;
  // Read during the first show, before the pop-up is active, so it names the window that was in
  // use; it may be null.
  previousWindow_ = QApplication::activeWindow();
  // Captions are translated first, so the accessible names below take lblInfo's translated text.
  WindowLocalizer(languages_).applyLoaded(this);
  QStringList lines;
  for (int i = 0; i < lstResult_->count(); ++i) lines << lstResult_->item(i)->text();
  setAccessibleName(lblInfo_->text());
  lstResult_->setAccessibleName(lblInfo_->text());
  // The list lines go into the description, so a screen reader announcing the window reads the
  // feeds too.
  setAccessibleDescription(lines.join(QStringLiteral(", ")));
  alpha_ = 255;
  if (MakeTransparent) {
    alpha_ = alphaFor(TransparencyPercentage);
    // For example, an alpha of 204 gives an opacity of 0.8.
    setWindowOpacity(alpha_ / 255.0);
  }
  lblClose_->setVisible(!AutoClose);
  picClose_->setVisible(!AutoClose);
  workArea_ = workAreaOverride;
  // An empty override means the primary screen's available geometry; with no screen the area stays
  // empty.
  if (workArea_.isEmpty()) {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (s != nullptr) workArea_ = s->availableGeometry();
  }
  fullHeightTwips_ = kHeightTwips;
  // The slide starts from zero height. The body gets its full height at once and stays at (0,0),
  // so growing the window reveals it from the top.
  heightTwips_ = 0;
  setFixedWidth(static_cast<int>(std::lround(kWidthTwips / twipsPerPixelX())));
  body_->setFixedSize(width(), static_cast<int>(std::lround(fullHeightTwips_ / twipsPerPixelY())));
  body_->move(0, 0);
  reposition();
  direction_ = 0;
  if (PlaySound && QFileInfo::exists(SoundFilePath)) platform_.playSound(SoundFilePath);
  tmrAnimate_.start();
}

void frmNotification::reposition() {
  const double tx = twipsPerPixelX();
  const double ty = twipsPerPixelY();
  const int heightPx = static_cast<int>(std::lround(heightTwips_ / ty));
  const int widthPx = width();
  // The work area's right and bottom edges (QRect's right()/bottom() are the last pixel inside).
  const int right = workArea_.x() + workArea_.width();
  const int bottom = workArea_.y() + workArea_.height();
  // For example, a 1920×1040 work area at (0,0) at 96 dpi gives right 1920, bottom 1040 and left
  // 1920 − 367 − 5 = 1548. At 100 twips the height is 7 px and the top edge is at 1033.
  const int left = right - widthPx - static_cast<int>(std::lround(kRightMarginTwips / tx));
  // The height is fixed, so neither the layout nor the user can change it between ticks.
  setFixedHeight(heightPx);
  move(left, bottom - heightPx);
}

void frmNotification::tmrAnimate_Timer() {
  if (direction_ == 0) {
    // Opening grows by 100 twips per tick; the timer stops on the first tick that finds the full
    // height reached.
    if (heightTwips_ < fullHeightTwips_) {
      heightTwips_ += kStepTwips;
      reposition();
    } else {
      tmrAnimate_.stop();
      // TimeToLive is read only once the slide has finished; without AutoClose the window stays
      // until CloseWindow is called.
      tmrWait_.setInterval(TimeToLive);
      if (AutoClose) tmrWait_.start();
    }
  } else {
    // The last step closes the window instead of shrinking it to zero or below, and
    // WA_DeleteOnClose then deletes it.
    if (heightTwips_ <= kStepTwips) {
      tmrAnimate_.stop();
      close();
    } else {
      heightTwips_ -= kStepTwips;
      reposition();
    }
  }
}

// Stopped first so the wait fires only once; the same tick timer then slides the window down.
void frmNotification::tmrWait_Timer() {
  tmrWait_.stop();
  direction_ = 1;
  tmrAnimate_.start();
}

void frmNotification::CloseWindow() {
  // Stopping the wait keeps a pending timeout from starting the closing slide a second time.
  tmrWait_.stop();
  direction_ = 1;
  tmrAnimate_.start();
}

void frmNotification::takeKeyboardFocus() {
  // Set first so the activation below is not handed straight back by giveFocusBack.
  CanGainFocus = true;
  // The window was made never to take the focus: it becomes one that does.
  if (testAttribute(Qt::WA_ShowWithoutActivating) || (windowFlags() & Qt::WindowDoesNotAcceptFocus)) {
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
    // Changing window flags hides a visible widget in Qt, so show() brings it back; loaded_ keeps
    // Form_Load from running again.
    show();
  }
  raise();
  activateWindow();
  lstResult_->setFocusPolicy(Qt::StrongFocus);
  lstResult_->setFocus();
  // Makes the first line current if none is, so Return has a row to act on.
  if (lstResult_->currentRow() < 0 && lstResult_->count() > 0) lstResult_->setCurrentRow(0);
}

bool frmNotification::event(QEvent* event) {
  // Any activation, by a click or by the window manager, is undone unless CanGainFocus.
  if (event->type() == QEvent::WindowActivate) giveFocusBack();
  return QWidget::event(event);
}

void frmNotification::giveFocusBack() {
  // Nothing is done when no window was active at load, when that window has been deleted (the
  // QPointer is null), or when it is the pop-up itself.
  if (CanGainFocus || previousWindow_.isNull() || previousWindow_ == this) return;
  previousWindow_->activateWindow();
}

bool frmNotification::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstResult_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return or Enter acts like a double-click on the current row. The key is consumed so the list
    // does not handle it too.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && lstResult_->currentRow() >= 0) {
      emit lineActivated(lstResult_->currentRow());
      return true;
    }
    if (key == Qt::Key_Escape) {
      CloseWindow();
      return true;
    }
  }
  // Only a left-button release closes; other buttons pass on to the default handling.
  if ((watched == lblClose_ || watched == picClose_) && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    CloseWindow();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tidewell
