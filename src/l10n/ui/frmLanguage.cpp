/*
 * A language dialog built in code. It fills its list from clsLanguages, and a user's choice is
 * saved under Settings/Language, made the current language, applied to this window and passed to
 * applyToMainWindow. "Check for language updates" starts a FeedDownloader, and onFetched passes
 * the body to a check run through context_.checks, where storeUpdate decodes, validates and
 * replaces the localization file. A second callback, run for this window, then refreshes the list
 * and emits updateFinished. The update button stays disabled from the start of a download until
 * one of those paths ends.
 */
#include "l10n/ui/frmLanguage.h"

#include "TidewellConfig.h"
#include "app/AppContext.h"
#include "core/Utilities.h"
#include "core/ui/Platform.h"
#include "feeds/FeedDownloader.h"
#include "l10n/ui/WindowLocalizer.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <memory>

namespace tidewell {

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kLanguage = QStringLiteral("Language");
// Thirty seconds for the whole download of the language file.
constexpr int kFetchTimeoutMs = 30000;

}  // namespace

frmLanguage::frmLanguage(AppContext& context, Platform& platform, std::function<void(const QString&)> applyToMainWindow,
                         QWidget* parent)
    : QDialog(parent),
      languageBaseUrl(QString::fromUtf8(config::kLanguageBaseUrl)),
      context_(context),
      platform_(platform),
      applyToMainWindow_(std::move(applyToMainWindow)),
      download_(new FeedDownloader(platform.network(), this)) {
  setObjectName(QStringLiteral("frmLanguage"));
  setWindowTitle(QStringLiteral("Language Selection"));

  Label1_ = new QLabel(QStringLiteral("Choose the language of the program's windows and messages. Languages are "
                                      "read from the file Localization.txt; add your own language to it with "
                                      "\"Translate this program\"."),
                       this);
  Label1_->setObjectName(QStringLiteral("Label1"));
  Label1_->setWordWrap(true);
  Label1_->setMinimumWidth(340);
  Combo1_ = new QComboBox(this);
  Combo1_->setObjectName(QStringLiteral("Combo1"));
  // A combo box shows its placeholder only while no item is current (index -1), which is what
  // FillList leaves when the saved language is not listed.
  Combo1_->setPlaceholderText(context_.languages.getMessages(QStringLiteral("MSG_WND_CHOOSELANGUAGE")));
  Label1_->setBuddy(Combo1_);
  Command1_ = new QPushButton(QStringLiteral("Check for language updates"), this);
  Command1_->setObjectName(QStringLiteral("Command1"));
  Command3_ = new QPushButton(QStringLiteral("Translate this program"), this);
  Command3_->setObjectName(QStringLiteral("Command3"));
  Command2_ = new QPushButton(QStringLiteral("Close"), this);
  Command2_->setObjectName(QStringLiteral("Command2"));
  // Enter closes the dialog.
  Command2_->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command1_);
  buttons->addWidget(Command3_);
  buttons->addStretch();
  buttons->addWidget(Command2_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1_);
  layout->addWidget(Combo1_);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // The dialog takes its layout's size and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // activated fires only on a user's choice, not on the setCurrentIndex in FillList, so filling
  // the list never saves or applies a language.
  connect(Combo1_, &QComboBox::activated, this, &frmLanguage::Combo1_Click);
  connect(Command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command3_, &QPushButton::clicked, this, &frmLanguage::Command3_Click);
  connect(Command2_, &QPushButton::clicked, this, &QDialog::close);
  connect(download_, &FeedDownloader::finished, this, &frmLanguage::onFetched);
  // Runs last, once every widget it re-captions exists.
  Form_Load();
}

void frmLanguage::Form_Load() {
  WindowLocalizer(context_.languages).ChangeLanguage(this, context_.currentLanguage);
  setWindowTitle(context_.languages.getMessages(QStringLiteral("MSG_TITLELANGUAGE")));
  FillList();
}

// Example: with a major version of 3, updateUrl() gives the base URL followed by
// "3/Localization.txt".
int frmLanguage::productNumber() { return config::kVersionMajor; }

QString frmLanguage::updateUrl() const {
  return languageBaseUrl + QString::number(productNumber()) + QStringLiteral("/Localization.txt");
}

void frmLanguage::FillList() {
  // Cleared first, so a refill after an update does not list languages twice. Without a
  // localization file the list stays empty.
  Combo1_->clear();
  if (!context_.languages.LangFileExists()) return;
  Combo1_->addItems(context_.languages.ListLanguages());
  const QString chosen = context_.userStore.userValue(kSettings, kLanguage, clsLanguages::kDefaultLanguage);
  // MatchFixedString compares without case. A saved name that is not in the list gives index -1,
  // so nothing is selected.
  Combo1_->setCurrentIndex(Combo1_->findText(chosen, Qt::MatchFixedString));
}

void frmLanguage::Combo1_Click(int index) {
  const QString name = Combo1_->itemText(index);
  // Neither an empty item nor the prompt text is ever saved as the language.
  if (name.isEmpty() || name == kPrompt) return;
  context_.userStore.setUserValue(kSettings, kLanguage, name);
  context_.currentLanguage = name;
  WindowLocalizer(context_.languages).ChangeLanguage(this, name);
  // Re-read after the change, so these two texts follow the newly chosen language.
  Combo1_->setPlaceholderText(context_.languages.getMessages(QStringLiteral("MSG_WND_CHOOSELANGUAGE")));
  setWindowTitle(context_.languages.getMessages(QStringLiteral("MSG_TITLELANGUAGE")));
  // applyToMainWindow may be empty; then only this dialog changes.
  if (applyToMainWindow_) applyToMainWindow_(name);
}

bool frmLanguage::Command1_Click() {
  // One download at a time: a click while one runs returns false and leaves the button as it is.
  if (download_->isRunning()) return false;
  // Stays disabled until onFetched, or the check it starts, enables it again.
  Command1_->setEnabled(false);
  DownloadOptions options;
  options.url = QUrl(updateUrl());
  options.timeoutMs = kFetchTimeoutMs;
  // A file past the bound would be refused anyway: it is not downloaded whole.
  options.maxBodyBytes = clsLanguages::kMaxFileBytes;
  download_->start(options);
  return true;
}

void frmLanguage::onFetched(const DownloadResult& result) {
  // An error page or no connection leaves the current file alone.
  if (!result.completed() || result.httpStatus >= 400) {
    // A failed download reports false at once, without starting a check.
    Command1_->setEnabled(true);
    emit updateFinished(false);
    return;
  }
  // Checked and written beside the window: the check reads the current file too.
  auto stored = std::make_shared<bool>(false);
  const QString target = context_.paths.localizationTarget();
  // The first callback runs storeUpdate away from the window and writes the shared flag; the
  // second, run with this as context, reads it. The body is copied into the first callback and
  // clsLanguages is reached through a pointer, since the callback runs after this call returns.
  context_.checks.runOnStore(
      target, this,
      [stored, target, languages = &context_.languages, bytes = result.body] {
        *stored = storeUpdate(*languages, target, bytes);
      },
      [this, stored] {
        // Re-enabled whether or not the file was replaced.
        Command1_->setEnabled(true);
        if (*stored) {
          // Refilled only when a new file was stored, so the languages it adds appear in the list.
          FillList();
          context_.messages.showMessage(context_.languages.getMessages(QStringLiteral("MSG_DOWNLOADED")), QString(),
                                        MessageIcon::None);
        }
        emit updateFinished(*stored);
      });
}

bool frmLanguage::storeUpdate(const clsLanguages& languages, const QString& target, const QByteArray& bytes) {
  // Every body is first decoded as legacy text. The UTF-8 result replaces it below only when
  // decoding met no error.
  QString text = util::DecodeLegacyText(bytes);
  {
    // A UTF-8 file stays UTF-8; only bytes that are not UTF-8 are read as ANSI.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(bytes);
    if (!utf8.hasError()) text = decoded;
  }
  const qsizetype first = text.indexOf(QLatin1Char('<'));
  // Drops whatever comes before the first '<', such as blank lines. A body that starts with '<'
  // (first is 0) or has none (first is -1) is left whole.
  if (first > 0) text.remove(0, first);
  // Checked whole before it replaces anything: an answer that merely holds
  // the tag (an error page, a cut file, foreign keys) leaves the old file.
  if (!languages.isValidUpdate(text)) return false;
  // Unbuffered, so a short write (full disk) shows in write()'s count: a
  // failed flush inside commit() would not stop the rename of a truncated file.
  QSaveFile file(target);
  // Stored as UTF-8 whatever the download's encoding, with a CRLF after the text.
  const QByteArray out = text.toUtf8() + "\r\n";
  // Each step short-circuits. A QSaveFile that is never committed discards its temporary file when
  // destroyed, so a failed open or a short write leaves the target as it was.
  return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(out) == out.size() && file.commit();
}

void frmLanguage::Command3_Click() {
  const QString file = context_.languages.localizationFile();
  // The user's editor for its type opens it for translating.
  if (util::FileExists(file)) platform_.openFile(file);
}

}  // namespace tidewell
