/*
 * Lets the user email one feed item. The constructor builds the form, connects the SmtpClient's
 * four signals to the oSMTP_ slots and localizes the window. A send runs from btnOK_Click, which
 * checks the connection and the recipients, to Send, which builds an HTML body from the template
 * file and the item and then starts the client. The client reports back through the slots, which
 * update the status bar and end with a success or a failure message. The sending_ flag and the
 * disabled buttons are set together before a send starts and cleared by the success or failure
 * slot, so only one send runs at a time.
 */
#include "email/ui/frmSendEmail.h"

#include "app/AppContext.h"
#include "core/Utilities.h"
#include "core/ui/Platform.h"
#include "email/EmailAddress.h"
#include "email/EmailBody.h"
#include "email/EmailPreconditions.h"
#include "email/HtmlText.h"
#include "email/SmtpClient.h"
#include "l10n/ui/WindowLocalizer.h"
#include "settings/SmtpSecurity.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace tidewell {

namespace {

// Object name of the dialog, also used to look up its caption message.
const QString kWindowName = QStringLiteral("frmSendEmail");
// Message key of the status text shown while no send is running: at start and after a success.
const QString kIdle = QStringLiteral("MSG_WND_IDLE");

// Gives each label an object name as well as its text; the label is owned by parent.
QLabel* namedLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

}  // namespace

frmSendEmail::frmSendEmail(AppContext& context, Platform& platform, EmailItem item, QWidget* parent)
    : QDialog(parent), context_(context), platform_(platform), item_(std::move(item)), oSMTP_(new SmtpClient(this)) {
  setObjectName(kWindowName);
  setWindowTitle(QStringLiteral("Send Email ... "));
  buildControls();

  // Progress and status only update the status bar; success and failure are where a started send
  // ends and the buttons come back.
  connect(oSMTP_, &SmtpClient::progress, this, &frmSendEmail::oSMTP_Progress);
  connect(oSMTP_, &SmtpClient::status, this, &frmSendEmail::oSMTP_Status);
  connect(oSMTP_, &SmtpClient::sendSucceeded, this, &frmSendEmail::oSMTP_SendSuccesful);
  connect(oSMTP_, &SmtpClient::sendFailed, this, &frmSendEmail::oSMTP_SendFailed);

  WindowLocalizer(context_.languages).ChangeLanguage(this, context_.currentLanguage);
  // The localized caption replaces the fixed title only when the language has one; an empty
  // message leaves "Send Email ... ".
  const QString caption = context_.languages.getMessages(clsLanguages::captionMessageKey(kWindowName));
  if (!caption.isEmpty()) {
    setWindowTitle(caption);
  }
  // Filled after the localizer has run, so the field ends up holding the subject made from this
  // item's channel and feed title.
  txtSubject_->setText(DefaultEmailSubject(item_.channelName, item_.feedTitle));
}

// The client is a child and goes with the window; a send still running is
// aborted by it.
frmSendEmail::~frmSendEmail() = default;

void frmSendEmail::buildControls() {
  // Which item is being sent, above everything else.
  lblItem_ = new QLabel(this);
  lblItem_->setObjectName(QStringLiteral("lblItem"));
  lblItem_->setWordWrap(true);
  // Plain text, so markup inside a feed title is shown literally.
  lblItem_->setTextFormat(Qt::PlainText);
  QFont bold = lblItem_->font();
  bold.setBold(true);
  lblItem_->setFont(bold);
  // simplified() folds line breaks and repeated spaces into one space, e.g. "A\n  B" shows as "A
  // B".
  lblItem_->setText(item_.feedTitle.simplified());
  lblItem_->setToolTip(item_.itemLink);
  // An item without a title hides the label rather than leave an empty bold line.
  lblItem_->setVisible(!lblItem_->text().isEmpty());

  auto* grid = new QGridLayout;
  QLabel* lblTo = namedLabel("lblTo", QStringLiteral("To:"), this);
  grid->addWidget(lblTo, 0, 0);
  txtTo_ = new QLineEdit(this);
  txtTo_->setObjectName(QStringLiteral("txtTo"));
  lblTo->setBuddy(txtTo_);
  grid->addWidget(txtTo_, 0, 1);
  auto* hint =
      namedLabel("lblToHint", QStringLiteral("Separate Multiple Recipients by semi-colon (;) character."), this);
  grid->addWidget(hint, 1, 1);

  QLabel* lblSubject = namedLabel("lblSubject", QStringLiteral("Subject:"), this);
  grid->addWidget(lblSubject, 2, 0);
  txtSubject_ = new QLineEdit(this);
  txtSubject_->setObjectName(QStringLiteral("txtSubject"));
  lblSubject->setBuddy(txtSubject_);
  grid->addWidget(txtSubject_, 2, 1);

  auto* messageLabels = new QHBoxLayout;
  QLabel* lblMessage = namedLabel("lblMessage", QStringLiteral("Personal Message:"), this);
  messageLabels->addWidget(lblMessage);
  messageLabels->addWidget(namedLabel("lblOptional", QStringLiteral("(Optional)"), this));
  messageLabels->addStretch();
  txtMessage_ = new QPlainTextEdit(this);
  txtMessage_->setObjectName(QStringLiteral("txtMessage"));
  lblMessage->setBuddy(txtMessage_);
  const clsLanguages& l = context_.languages;
  // Pre-filled with the two greeting messages of the current language, e.g. "G1\n\nG2\n"; the user
  // may edit or clear it.
  txtMessage_->setPlainText(l.getMessages(QStringLiteral("MSG_WND_GREETING1")) + QStringLiteral("\n\n") +
                            l.getMessages(QStringLiteral("MSG_WND_GREETING2")) + QLatin1Char('\n'));

  auto* modes = new QGroupBox(this);
  modes->setObjectName(QStringLiteral("fmSend"));
  auto* modesLayout = new QVBoxLayout(modes);
  const std::array<QString, 2> modeTexts{QStringLiteral("Send Complete Item Description."),
                                         QStringLiteral("Just Send Item Link.")};
  for (int i = 0; i < 2; ++i) {
    auto* option = new QRadioButton(modeTexts.at(static_cast<size_t>(i)), modes);
    // Both buttons share the name "optSend" and are told apart by their index, 0 or 1, under
    // WindowLocalizer::kIndexProperty.
    option->setObjectName(QStringLiteral("optSend"));
    option->setProperty(WindowLocalizer::kIndexProperty, i);
    modesLayout->addWidget(option);
    optSend_.at(static_cast<size_t>(i)) = option;
  }
  // Index 0 starts checked; Send reads only optSend_[0], so any other state means link-only.
  optSend_[0]->setChecked(true);

  btnOK_ = new QPushButton(QStringLiteral("&Send"), this);
  btnOK_->setObjectName(QStringLiteral("btnOK"));
  // As the default button it is pressed by Enter, which runs btnOK_Click.
  btnOK_->setDefault(true);
  btnCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOK_, &QPushButton::clicked, this, &frmSendEmail::btnOK_Click);
  // Cancel closes the dialog through reject(); setBusy disables it while a send runs.
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK_);
  buttons->addWidget(btnCancel_);

  ucStatus_ = new QStatusBar(this);
  ucStatus_->setObjectName(QStringLiteral("ucStatus"));
  ucStatus_->setSizeGripEnabled(false);
  ucStatus_->showMessage(context_.languages.getMessages(kIdle));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblItem_);
  layout->addLayout(grid);
  layout->addLayout(messageLabels);
  layout->addWidget(txtMessage_, 1);
  layout->addWidget(modes);
  layout->addLayout(buttons);
  layout->addWidget(ucStatus_);
  resize(520, 460);
}

void frmSendEmail::btnOK_Click() {
  // A send already under way ignores further clicks.
  if (sending_) {
    return;
  }
  // Checked first, so the offline message appears even when the recipients are also wrong.
  if (!platform_.isConnected()) {
    context_.messages.showMessage(
        QStringLiteral("Application faled to access Internet connection on this machine. Please make sure you're "
                       "connected to Internet and try again ..."),
        QStringLiteral("Working Offline?"), MessageIcon::Exclamation);
    return;
  }
  // A missing or malformed address is the user's to mend, before anything connects.
  const Result<QStringList> recipients = ParseRecipients(txtTo_->text());
  // The parsed list serves only as a check; Send passes the field's raw text to the client.
  if (!recipients) {
    context_.messages.showMessage(recipients.error().description, QStringLiteral("Recipient Address?"),
                                  MessageIcon::Exclamation);
    txtTo_->setFocus();
    return;
  }
  Send();
}

void frmSendEmail::Send() {
  // Settings are reloaded on every send, so changes made after the window opened are used.
  context_.settings.LoadEmailSettings();
  const QString templatePath = context_.paths.emailTpl();
  // Checked before sending_ is set, so this early return leaves the window idle and usable.
  if (!util::FileExists(templatePath)) {
    context_.messages.showMessage(QStringLiteral("Required Email Message object file is missing or hidden. Please "
                                                 "reinstall application to resolve this issue."),
                                  QStringLiteral("Error!"), MessageIcon::Exclamation);
    return;
  }
  // Declined: nothing is sent and nothing more is said; the window stays as it is.
  if (!ConfirmPlainLogin(context_.settings, context_.messages)) {
    return;
  }

  EmailBodyInput input;
  input.fromName = context_.settings.senderName;
  input.personalMessage = txtMessage_->toPlainText();
  input.title = item_.feedTitle;
  input.description = item_.itemDescription;
  input.link = item_.itemLink;
  // optSend_[0] checked gives the full description; otherwise just the link.
  input.mode = optSend_[0]->isChecked() ? EmailSendMode::FullDescription : EmailSendMode::LinkOnly;
  const QString body =
      BuildEmailBody(util::ReadTextFile(templatePath, &context_.messages), input, context_.identity.programName);

  // The mail carries the HTML body and a plain-text copy derived from it.
  const SmtpMail mail{txtTo_->text(), txtSubject_->text(), body, HtmlToPlainText(body)};
  // Set before send() is called, because a refused start calls oSMTP_SendFailed at once and that
  // clears both again.
  sending_ = true;
  setBusy(true);
  const Status started = oSMTP_->send(ToSmtpSettings(context_.settings), mail,
                                      context_.identity.programName + QLatin1Char(' ') + context_.identity.version);
  if (!started) {
    // Refused before connecting (an address, a line break, the port): the
    // same report as a failure of the server.
    oSMTP_SendFailed(started.error().description);
  }
}

void frmSendEmail::setBusy(bool busy) {
  // Both buttons follow the same state, so neither a second send nor Cancel is possible while a
  // send runs.
  btnOK_->setEnabled(!busy);
  btnCancel_->setEnabled(!busy);
}

void frmSendEmail::oSMTP_Progress(int percent) {
  // The localized sending message with "%1" replaced by the percent, e.g. 42 puts "42" where "%1"
  // stood.
  ucStatus_->showMessage(context_.languages.getMessages(QStringLiteral("MSG_WND_SENDING"))
                             .replace(QStringLiteral("%1"), QString::number(percent)));
}

// Shows the client's text unchanged.
void frmSendEmail::oSMTP_Status(const QString& text) { ucStatus_->showMessage(text); }

void frmSendEmail::oSMTP_SendSuccesful() {
  // The buttons come back before the message; sending_ is cleared only after showMessage returns.
  setBusy(false);
  context_.messages.showMessage(QStringLiteral("Email Successfully Sent!"), QStringLiteral("Done!"),
                                MessageIcon::Information);
  sending_ = false;
  ucStatus_->showMessage(context_.languages.getMessages(kIdle));
  // The recipient text is selected and focused so the same item can go straight to another
  // address.
  txtTo_->selectAll();
  txtTo_->setFocus();
}

void frmSendEmail::oSMTP_SendFailed(const QString& explanation) {
  setBusy(false);
  // The whole text is translated by its beginning only; the explanation's own
  // words (a connection that could not be secured) by theirs.
  context_.messages.showMessage(QStringLiteral("Failed to Send Email due to following error: ") +
                                    QStringLiteral("\r\n\r\n") + context_.languages.translate(explanation),
                                context_.identity.programName, MessageIcon::None);
  // Reset after the message, as on success; the status bar then shows the localized send-error
  // text.
  sending_ = false;
  ucStatus_->showMessage(context_.languages.getMessages(QStringLiteral("MSG_WND_SENDERROR")));
}

}  // namespace tidewell
