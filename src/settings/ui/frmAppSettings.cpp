/*
 * Builds the modal dialog for application-wide settings and moves those settings between its
 * widgets and the shared mSettings. The constructor creates and lays out every widget, wires the
 * buttons, and calls Form_Load, which translates the window and reads the app, proxy and retention
 * sections into the controls. btnOK_Click copies the controls back into the settings members. It
 * then saves the proxy, retention and app sections in that order and stops at the first save that
 * fails. The dialog is accepted only when all three saves succeed.
 */
#include "settings/ui/frmAppSettings.h"

#include "app/AppContext.h"
#include "core/ui/DialogButtons.h"
#include "l10n/ui/WindowLocalizer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tidewell {

frmAppSettings::frmAppSettings(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("frmAppSettings"));
  setWindowTitle(QStringLiteral("Application Settings"));
  setModal(true);

  // Makes a bold caption label owned by the dialog, with the given name as its object name.
  auto heading = [this](const char* name, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
  };
  auto* lblStartup = heading("lblStartup", QStringLiteral("Application Startup:"));
  chkStartup_ = new QCheckBox(QStringLiteral("Start Application when I log in."), this);
  chkStartup_->setObjectName(QStringLiteral("chkStartup"));
  auto* lblClosing = heading("lblClosing", QStringLiteral("Application Closing:"));
  auto* group = new QButtonGroup(this);
  const QString texts[2] = {QStringLiteral("Close Completely."), QStringLiteral("Minimize to System Tray.")};
  // Both options share one object name and are told apart by the index property; their group ids 0
  // and 1 match that index.
  for (int i = 0; i < 2; ++i) {
    optClose_[i] = new QRadioButton(texts[i], this);
    optClose_[i]->setObjectName(QStringLiteral("optClose"));
    optClose_[i]->setProperty(WindowLocalizer::kIndexProperty, i);
    group->addButton(optClose_[i], i);
  }

  auto* lblNotify = heading("lblNotify", QStringLiteral("New Items:"));
  chkPopup_ = new QCheckBox(QStringLiteral("Announce new items in the program's own pop-up window."), this);
  chkPopup_->setObjectName(QStringLiteral("chkPopup"));

  auto* lblTheme = heading("lblTheme", QStringLiteral("Theme:"));
  auto* themeGroup = new QButtonGroup(this);
  auto* themes = new QHBoxLayout;
  const QString themeTexts[3] = {QStringLiteral("As the desktop"), QStringLiteral("Light"), QStringLiteral("Dark")};
  // Button order 0 desktop, 1 light, 2 dark must follow the AppTheme integer values, because
  // Form_Load indexes optTheme_ by the enum and btnOK_Click maps the buttons back the same way.
  for (int i = 0; i < 3; ++i) {
    optTheme_[i] = new QRadioButton(themeTexts[i], this);
    optTheme_[i]->setObjectName(QStringLiteral("optTheme"));
    optTheme_[i]->setProperty(WindowLocalizer::kIndexProperty, i);
    themeGroup->addButton(optTheme_[i], i);
    themes->addWidget(optTheme_[i]);
  }
  themes->addStretch();

  auto* lblProxy = heading("lblProxy", QStringLiteral("Proxy:"));
  auto* proxyGroup = new QButtonGroup(this);
  const QString proxyTexts[3] = {QStringLiteral("Use the system's proxy settings."), QStringLiteral("HTTP proxy:"),
                                 QStringLiteral("SOCKS5 proxy:")};
  // Button order follows ProxyConfig::Mode: 0 system, 1 HTTP, 2 SOCKS5. Form_Load indexes
  // optProxy_ by the mode's integer value.
  for (int i = 0; i < 3; ++i) {
    optProxy_[i] = new QRadioButton(proxyTexts[i], this);
    optProxy_[i]->setObjectName(QStringLiteral("optProxy"));
    optProxy_[i]->setProperty(WindowLocalizer::kIndexProperty, i);
    proxyGroup->addButton(optProxy_[i], i);
  }
  auto field = [this](const char* name, int width) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    // A width of 0 leaves the box free to stretch.
    if (width > 0) edit->setMaximumWidth(width);
    return edit;
  };
  txtProxyHost_ = field("txtProxyHost", 0);
  txtProxyPort_ = field("txtProxyPort", 70);
  // The validator limits the port to 1..65535, but an empty box is still allowed and btnOK_Click
  // saves it as 0.
  txtProxyPort_->setValidator(new QIntValidator(1, 65535, txtProxyPort_));
  txtProxyUser_ = field("txtProxyUser", 0);
  auto* lblProxyHost = new QLabel(QStringLiteral("Host:"), this);
  lblProxyHost->setObjectName(QStringLiteral("lblProxyHost"));
  auto* lblProxyPort = new QLabel(QStringLiteral("Port:"), this);
  lblProxyPort->setObjectName(QStringLiteral("lblProxyPort"));
  auto* lblProxyUser = new QLabel(QStringLiteral("User:"), this);
  lblProxyUser->setObjectName(QStringLiteral("lblProxyUser"));
  // Each box is named by the caption beside it, for a screen reader.
  lblProxyHost->setBuddy(txtProxyHost_);
  lblProxyPort->setBuddy(txtProxyPort_);
  lblProxyUser->setBuddy(txtProxyUser_);
  auto* proxyFields = new QGridLayout;
  proxyFields->addWidget(lblProxyHost, 0, 0);
  proxyFields->addWidget(txtProxyHost_, 0, 1);
  proxyFields->addWidget(lblProxyPort, 0, 2);
  proxyFields->addWidget(txtProxyPort_, 0, 3);
  proxyFields->addWidget(lblProxyUser, 1, 0);
  proxyFields->addWidget(txtProxyUser_, 1, 1);
  // Host, port and user can be edited only when a manual proxy is chosen. idToggled fires for the
  // button turned off as well as the one turned on, and the lambda reads the current state, so
  // either signal leaves the fields right.
  const auto enableFields = [this] {
    const bool manual = !optProxy_[0]->isChecked();
    for (QLineEdit* edit : {txtProxyHost_, txtProxyPort_, txtProxyUser_}) edit->setEnabled(manual);
  };
  connect(proxyGroup, &QButtonGroup::idToggled, this, enableFields);
  auto* lblContent = heading("lblContent", QStringLiteral("Feed Content:"));
  chkRemotePictures_ = new QCheckBox(QStringLiteral("Load remote pictures"), this);
  chkRemotePictures_->setObjectName(QStringLiteral("chkRemotePictures"));
  // Starred items are always kept; nothing is removed until a limit is set.
  auto* lblKeep = heading("lblKeep", QStringLiteral("Stored Items of every Feed:"));
  spnKeepItems_ = new QSpinBox(this);
  spnKeepItems_->setObjectName(QStringLiteral("spnKeepItems"));
  // 0 in either spin box means no limit, the same meaning the retention members use.
  spnKeepItems_->setRange(0, 1000000);
  auto* lblKeepItems = new QLabel(QStringLiteral("Newest items (0 = all)"), this);
  lblKeepItems->setObjectName(QStringLiteral("lblKeepItems"));
  spnKeepDays_ = new QSpinBox(this);
  spnKeepDays_->setObjectName(QStringLiteral("spnKeepDays"));
  spnKeepDays_->setRange(0, 36500);
  auto* lblKeepDays = new QLabel(QStringLiteral("Days at most (0 = any age)"), this);
  lblKeepDays->setObjectName(QStringLiteral("lblKeepDays"));
  chkKeepUnread_ = new QCheckBox(QStringLiteral("Remove unread items too"), this);
  chkKeepUnread_->setObjectName(QStringLiteral("chkKeepUnread"));
  lblKeepItems->setBuddy(spnKeepItems_);
  lblKeepDays->setBuddy(spnKeepDays_);
  auto* keep = new QGridLayout;
  keep->addWidget(spnKeepItems_, 0, 0);
  keep->addWidget(lblKeepItems, 0, 1);
  keep->addWidget(spnKeepDays_, 1, 0);
  keep->addWidget(lblKeepDays, 1, 1);
  // The unread check box spans both columns, under the two spin boxes.
  keep->addWidget(chkKeepUnread_, 2, 0, 1, 2);
  keep->setColumnStretch(1, 1);

  const DialogButtons dialogButtons = makeDialogButtons(this);
  btnOK_ = dialogButtons.ok;
  btnCancel_ = dialogButtons.cancel;
  QHBoxLayout* buttons = dialogButtons.row;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblStartup);
  layout->addWidget(chkStartup_);
  layout->addSpacing(10);
  layout->addWidget(lblClosing);
  layout->addWidget(optClose_[0]);
  layout->addWidget(optClose_[1]);
  layout->addSpacing(10);
  layout->addWidget(lblNotify);
  layout->addWidget(chkPopup_);
  layout->addSpacing(10);
  layout->addWidget(lblTheme);
  layout->addLayout(themes);
  layout->addSpacing(10);
  layout->addWidget(lblProxy);
  for (QRadioButton* option : optProxy_) layout->addWidget(option);
  layout->addLayout(proxyFields);
  layout->addWidget(lblContent);
  layout->addWidget(chkRemotePictures_);
  layout->addWidget(lblKeep);
  layout->addLayout(keep);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumWidth(340);

  connect(btnOK_, &QPushButton::clicked, this, &frmAppSettings::btnOK_Click);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Runs last, after every widget exists and the proxy toggle handler is connected, so checking
  // the loaded proxy option already updates the fields.
  Form_Load();
}

void frmAppSettings::Form_Load() {
  // The window is translated before any setting is read, and the constructor's English title is
  // then replaced by the caption message for this window's object name.
  WindowLocalizer(context_.languages).ChangeLanguage(this, context_.currentLanguage);
  setWindowTitle(context_.languages.getMessages(clsLanguages::captionMessageKey(objectName())));
  mSettings& s = context_.settings;
  // Reloads from the file, so values changed in memory but never saved are replaced by what the
  // file holds.
  s.LoadAppSettings();
  chkStartup_->setChecked(s.startWithSystem == 1);
  // The two close options come from separate keys. If both are 1, the exclusive group keeps only
  // the second option checked. If both are 0, neither option is checked and btnOK_Click then saves
  // 0 for both.
  optClose_[0]->setChecked(s.closeExits == 1);
  optClose_[1]->setChecked(s.closeMinimizes == 1);
  chkPopup_->setChecked(s.popupNotifications == 1);
  // Indexing by the enum's integer value relies on the button order set in the constructor.
  optTheme_[static_cast<int>(s.theme)]->setChecked(true);
  s.LoadProxySettings();
  optProxy_[static_cast<int>(s.proxy.mode)]->setChecked(true);
  txtProxyHost_->setText(s.proxy.host);
  // A port of 0 or less shows an empty box instead of the number.
  txtProxyPort_->setText(s.proxy.port > 0 ? QString::number(s.proxy.port) : QString());
  txtProxyUser_->setText(s.proxy.user);
  // Set directly as well, so the fields match the loaded mode even when checking the option above
  // emitted no toggle because it was already checked.
  for (QLineEdit* edit : {txtProxyHost_, txtProxyPort_, txtProxyUser_}) edit->setEnabled(!optProxy_[0]->isChecked());
  chkRemotePictures_->setChecked(s.remotePictures != 0);
  s.LoadRetentionSettings();
  spnKeepItems_->setValue(s.retentionKeep);
  spnKeepDays_->setValue(s.retentionDays);
  chkKeepUnread_->setChecked(s.retentionIncludeUnread);
}

void frmAppSettings::btnOK_Click() {
  mSettings& s = context_.settings;
  // Members are updated before any save. A failed save therefore returns with the in-memory
  // settings already holding the dialog's values, and the dialog stays open.
  s.startWithSystem = chkStartup_->isChecked() ? 1 : 0;
  s.closeExits = optClose_[0]->isChecked() ? 1 : 0;
  s.closeMinimizes = optClose_[1]->isChecked() ? 1 : 0;
  s.popupNotifications = chkPopup_->isChecked() ? 1 : 0;
  // No checked theme, or the first theme button, gives System.
  s.theme = optTheme_[2]->isChecked() ? AppTheme::Dark : optTheme_[1]->isChecked() ? AppTheme::Light : AppTheme::System;
  s.proxy.mode = optProxy_[1]->isChecked()   ? ProxyConfig::Mode::Http
                 : optProxy_[2]->isChecked() ? ProxyConfig::Mode::Socks5
                                             : ProxyConfig::Mode::System;
  // The host is trimmed but the user name is kept as typed; an empty port box gives toInt 0.
  s.proxy.host = txtProxyHost_->text().trimmed();
  s.proxy.port = txtProxyPort_->text().toInt();
  s.proxy.user = txtProxyUser_->text();
  if (!s.SaveProxySettings()) return;
  // The new proxy is put on the network layer only after it has been saved.
  NetworkProxy::apply(s.proxy);
  s.remotePictures = chkRemotePictures_->isChecked() ? 1 : 0;
  s.retentionKeep = spnKeepItems_->value();
  s.retentionDays = spnKeepDays_->value();
  s.retentionIncludeUnread = chkKeepUnread_->isChecked();
  if (!s.SaveRetentionSettings()) return;
  // Saved last with showMessage true, so the confirmation appears only after the proxy and
  // retention saves have succeeded.
  if (!s.SaveAppSettings(true)) return;
  accept();
}

}  // namespace tidewell
