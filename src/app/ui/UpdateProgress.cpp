/*
 * Builds a status-bar widget of a progress bar and a Stop button that stays hidden until start
 * shows it. start sets the range from 0 to the total. step moves the bar and follows a changed
 * total, and finish hides the widget. A click on Stop is passed on as stopRequested. retranslate
 * sets the button's caption and tooltip and the bar's accessible name from the language strings,
 * and runs once in the constructor.
 */
#include "app/ui/UpdateProgress.h"

#include "l10n/clsLanguages.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QProgressBar>
#include <QToolButton>

namespace tidewell {

UpdateProgress::UpdateProgress(const clsLanguages& languages, QWidget* parent)
    : QWidget(parent), languages_(languages), bar_(new QProgressBar(this)), stop_(new QToolButton(this)) {
  setObjectName(QStringLiteral("ucUpdateProgress"));
  bar_->setObjectName(QStringLiteral("pbUpdate"));
  stop_->setObjectName(QStringLiteral("cmdStopUpdate"));
  bar_->setMaximumHeight(16);
  bar_->setMinimumWidth(160);
  bar_->setTextVisible(true);
  // The bar shows done over total, for example "3 / 12".
  bar_->setFormat(QStringLiteral("%v / %m"));
  stop_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  stop_->setIcon(QIcon::fromTheme(QStringLiteral("process-stop")));
  stop_->setAutoRaise(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(bar_);
  layout->addWidget(stop_);
  connect(stop_, &QToolButton::clicked, this, &UpdateProgress::stopRequested);
  retranslate();
  hide();
}

void UpdateProgress::retranslate() {
  stop_->setText(languages_.getMessages(QStringLiteral("MSG_IDX_STOPBUTTON")));
  // The tooltip is built from the caption just set, so it has to follow setText.
  stop_->setToolTip(stop_->text() + QStringLiteral(" (Esc)"));
  bar_->setAccessibleName(languages_.getMessages(QStringLiteral("MSG_IDX_PROGRESS")));
}

void UpdateProgress::start(int total) {
  bar_->setRange(0, total);
  bar_->setValue(0);
  // Each run starts with Stop enabled, whatever state an earlier run left it in.
  stop_->setEnabled(true);
  show();
}

void UpdateProgress::step(int done, int total) {
  // The total can change during a run. After start(10), a call to step(5, 20) widens the range to
  // 20 before setting 5.
  if (bar_->maximum() != total) bar_->setMaximum(total);
  bar_->setValue(done);
}

void UpdateProgress::finish() { hide(); }

}  // namespace tidewell
