/*
 * Builds the add/edit feed dialog and drives its two-stage OK button: the button's "tag" property
 * holds "proceed" until a validation succeeds, then "ok". The first press locks the address and
 * starts the asynchronous FeedValidator; onValidated fills in the URL and title, refuses
 * duplicates and reveals the details frame. The second press runs store(), which checks the
 * category and duplicates again, creates a missing category, keeps credentials apart from the
 * address, writes the feed record and then the retention and remote-picture choices, reloads the
 * tree and accepts. Form_Load must run after the opener sets EditMode, FeedID and categoryName.
 */
#include "feeddb/ui/frmAddFeed.h"

#include "app/AppContext.h"
#include "core/RuntimeError.h"
#include "core/Utilities.h"
#include "core/ui/ComboAutoComplete.h"
#include "core/ui/Platform.h"
#include "feeddb/FeedRecord.h"
#include "feeddb/mCategories.h"
#include "feeddb/mFeeds.h"
#include "feeds/FeedOptions.h"
#include "feeds/FeedValidator.h"
#include "feeds/ItemStore.h"
#include "feeds/ItemTitle.h"
#include "l10n/ui/WindowLocalizer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tidewell {

namespace {

// Name of the dynamic property on btnOK_ that records the dialog's stage; stage() reads it back.
const char* const kTag = "tag";
const QString kProceed = QStringLiteral("proceed");
const QString kOk = QStringLiteral("ok");

}  // namespace

// validator_ is parented to the dialog, so Qt deletes it with the dialog; its finished signal is
// connected at the end of the constructor.
frmAddFeed::frmAddFeed(AppContext& context, Platform& platform, std::function<void()> reloadTree, QWidget* parent)
    : QDialog(parent),
      context_(context),
      platform_(platform),
      reloadTree_(std::move(reloadTree)),
      validator_(new FeedValidator(context.messages, this)) {
  setObjectName(QStringLiteral("frmAddFeed"));
  setWindowTitle(QStringLiteral("Add New Feed ..."));
  setModal(true);

  lblInfo0_ = new QLabel(QStringLiteral("Feed URL:"), this);
  lblInfo0_->setObjectName(QStringLiteral("lblInfo0"));
  txtURL_ = new QLineEdit(this);
  txtURL_->setObjectName(QStringLiteral("txtURL"));
  txtURL_->setMinimumWidth(380);
  txtURL_->setPlaceholderText(QStringLiteral("https://"));

  fmDetails_ = new QFrame(this);
  fmDetails_->setObjectName(QStringLiteral("fmDetails"));
  lblInfo1_ = new QLabel(QStringLiteral("Feed Title:"), fmDetails_);
  lblInfo1_->setObjectName(QStringLiteral("lblInfo1"));
  txtChannel_ = new QLineEdit(fmDetails_);
  txtChannel_->setObjectName(QStringLiteral("txtChannel"));
  lblInfo2_ = new QLabel(QStringLiteral("Category:"), fmDetails_);
  lblInfo2_->setObjectName(QStringLiteral("lblInfo2"));
  cmbCategories_ = new QComboBox(fmDetails_);
  cmbCategories_->setObjectName(QStringLiteral("cmbCategories"));
  ComboAutoComplete::install(cmbCategories_, false, false);
  lblKeep_ = new QLabel(QStringLiteral("Keep:"), fmDetails_);
  lblKeep_->setObjectName(QStringLiteral("lblKeep"));
  chkKeepDefault_ = new QCheckBox(QStringLiteral("As set for all feeds"), fmDetails_);
  chkKeepDefault_->setObjectName(QStringLiteral("chkKeepDefault"));
  chkKeepDefault_->setChecked(true);
  spnKeepItems_ = new QSpinBox(fmDetails_);
  spnKeepItems_->setObjectName(QStringLiteral("spnKeepItems"));
  // 0 means no item limit, as the label says; the upper bound is only the spin box's ceiling.
  spnKeepItems_->setRange(0, 1000000);
  lblKeepItems_ = new QLabel(QStringLiteral("Newest items (0 = all)"), fmDetails_);
  lblKeepItems_->setObjectName(QStringLiteral("lblKeepItems"));
  spnKeepDays_ = new QSpinBox(fmDetails_);
  spnKeepDays_->setObjectName(QStringLiteral("spnKeepDays"));
  // 36500 days is 100 years of 365 days.
  spnKeepDays_->setRange(0, 36500);
  lblKeepDays_ = new QLabel(QStringLiteral("Days at most (0 = any age)"), fmDetails_);
  lblKeepDays_->setObjectName(QStringLiteral("lblKeepDays"));
  chkKeepUnread_ = new QCheckBox(QStringLiteral("Remove unread items too"), fmDetails_);
  chkKeepUnread_->setObjectName(QStringLiteral("chkKeepUnread"));
  auto* details = new QGridLayout(fmDetails_);
  details->setContentsMargins(0, 0, 0, 0);
  details->addWidget(lblInfo1_, 0, 0);
  details->addWidget(txtChannel_, 0, 1, 1, 2);
  details->addWidget(lblInfo2_, 1, 0);
  details->addWidget(cmbCategories_, 1, 1, 1, 2);
  details->addWidget(lblKeep_, 2, 0);
  details->addWidget(chkKeepDefault_, 2, 1, 1, 2);
  details->addWidget(spnKeepItems_, 3, 1);
  details->addWidget(lblKeepItems_, 3, 2);
  details->addWidget(spnKeepDays_, 4, 1);
  details->addWidget(lblKeepDays_, 4, 2);
  details->addWidget(chkKeepUnread_, 5, 1, 1, 2);
  lblPictures_ = new QLabel(QStringLiteral("Remote pictures:"), fmDetails_);
  lblPictures_->setObjectName(QStringLiteral("lblPictures"));
  cmbPictures_ = new QComboBox(fmDetails_);
  cmbPictures_->setObjectName(QStringLiteral("cmbPictures"));
  details->addWidget(lblPictures_, 6, 0);
  details->addWidget(cmbPictures_, 6, 1, 1, 2);
  details->setColumnMinimumWidth(0, 80);
  details->setColumnStretch(2, 1);
  // Starred items are always kept; the limits apply at each check and by the prune command.
  const auto followDefault = [this](bool useDefault) {
    spnKeepItems_->setEnabled(!useDefault);
    spnKeepDays_->setEnabled(!useDefault);
    chkKeepUnread_->setEnabled(!useDefault);
  };
  connect(chkKeepDefault_, &QCheckBox::toggled, this, followDefault);
  // Applies the initial state by hand, since setChecked(true) above ran before this connection
  // existed.
  followDefault(true);

  // Each box is named by the caption beside it, for a screen reader.
  lblInfo0_->setBuddy(txtURL_);
  lblInfo1_->setBuddy(txtChannel_);
  lblInfo2_->setBuddy(cmbCategories_);
  lblKeepItems_->setBuddy(spnKeepItems_);
  lblKeepDays_->setBuddy(spnKeepDays_);
  lblPictures_->setBuddy(cmbPictures_);

  picFooter_ = new QLabel(this);
  picFooter_->setObjectName(QStringLiteral("picFooter"));
  picFooter_->setFrameShape(QFrame::HLine);
  picFooter_->setFrameShadow(QFrame::Sunken);
  btnOK_ = new QPushButton(QStringLiteral("Proceed..."), this);
  btnOK_->setObjectName(QStringLiteral("btnOK"));
  // Starts in the proceed stage; onValidated switches the property to ok only on success.
  btnOK_->setProperty(kTag, kProceed);
  btnOK_->setDefault(true);
  btnOK_->setMinimumWidth(100);
  btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));

  auto* url = new QGridLayout;
  url->addWidget(lblInfo0_, 0, 0);
  url->addWidget(txtURL_, 0, 1);
  url->setColumnMinimumWidth(0, 80);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK_);
  buttons->addWidget(btnCancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(url);
  layout->addWidget(fmDetails_);
  layout->addWidget(picFooter_);
  layout->addLayout(buttons);
  // A fixed-size constraint makes the dialog resize to fit when fmDetails_ is shown after
  // validation.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Hidden until a validation succeeds, so title, category and retention cannot be edited before
  // the feed's type is known.
  fmDetails_->hide();

  connect(btnOK_, &QPushButton::clicked, this, &frmAddFeed::btnOK_Click);
  // Cancel goes through the overridden reject, so during a validation it stops the validation
  // instead of closing.
  connect(btnCancel_, &QPushButton::clicked, this, &frmAddFeed::reject);
  connect(validator_, &FeedValidator::finished, this, &frmAddFeed::onValidated);
}

// Every choice below reads EditMode, FeedID or categoryName, so the opener sets them before this
// call.
void frmAddFeed::Form_Load() {
  WindowLocalizer(context_.languages).ChangeLanguage(this, context_.currentLanguage);
  // The caption keyed by the object name is set first, then replaced by the add or edit title in
  // either branch.
  setWindowTitle(context_.languages.getMessages(clsLanguages::captionMessageKey(objectName())));
  if (EditMode != 0) {
    setWindowTitle(context_.languages.getMessages(QStringLiteral("MSG_WND_EDITFEEDTITLE")));
    // An edited feed keeps its category (moving is done in the tree); the
    // store looks for the feed in the category named here.
    cmbCategories_->setEnabled(false);
  } else {
    setWindowTitle(context_.languages.getMessages(QStringLiteral("MSG_WND_ADDFEEDTITLE")));
  }
  QStringList names;
  mCategories(context_.paths, context_.messages).LoadCategories(names);
  cmbCategories_->clear();
  cmbCategories_->addItems(names);
  // indexOf gives -1 when categoryName is empty or not in the list, which leaves no selection; the
  // edit text is then cleared so the box starts empty.
  cmbCategories_->setCurrentIndex(names.indexOf(categoryName));
  if (cmbCategories_->currentIndex() < 0) cmbCategories_->setEditText(QString());
  // Both read the feed's own settings only in edit mode with a FeedID.
  loadRetention();
  loadPictures();
}

// The feed's own choice of remote pictures; the first entry follows the
// application's setting.
void frmAddFeed::loadPictures() {
  const clsLanguages& l = context_.languages;
  cmbPictures_->clear();
  // The entries carry QVariant data: none for the default, true for load, false for block;
  // storePictures maps the missing data back to nullopt.
  cmbPictures_->addItem(l.getMessages(QStringLiteral("MSG_PIC_DEFAULT")));
  cmbPictures_->addItem(l.getMessages(QStringLiteral("MSG_PIC_LOAD")), true);
  cmbPictures_->addItem(l.getMessages(QStringLiteral("MSG_PIC_BLOCK")), false);
  std::optional<bool> own;
  if (EditMode != 0 && !FeedID.isEmpty()) own = FeedOptions(context_.paths.itemStore(FeedID)).remotePictures();
  // Example: a feed storing false shows index 2; a new feed, or one without its own choice, shows
  // index 0.
  cmbPictures_->setCurrentIndex(!own ? 0 : (*own ? 1 : 2));
}

void frmAddFeed::storePictures(const QString& feedId) {
  const FeedOptions options(context_.paths.itemStore(feedId));
  const QVariant data = cmbPictures_->currentData();
  // Invalid data means the default entry was picked, which becomes nullopt, meaning the
  // application's setting applies.
  const std::optional<bool> chosen = data.isValid() ? std::optional<bool>(data.toBool()) : std::nullopt;
  // Nothing is written when the choice equals what is stored, so an unchanged dialog leaves the
  // options file alone.
  if (chosen == options.remotePictures()) return;
  // A failed write is reported, but the feed record stored before it stays.
  if (!options.setRemotePictures(chosen)) {
    reportRuntimeError(context_.messages, QStringLiteral("SavePictures"), 1,
                       QStringLiteral("Cannot save the remote pictures choice in ") + context_.paths.itemStore(feedId));
  }
}

void frmAddFeed::loadRetention() {
  std::optional<RetentionPolicy> own;
  // An empty optional, for a new feed or one with no policy of its own, ticks the default box and
  // shows RetentionPolicy's default values.
  if (EditMode != 0 && !FeedID.isEmpty()) own = ItemStore(context_.paths.itemStore(FeedID)).ReadRetention();
  chkKeepDefault_->setChecked(!own.has_value());
  const RetentionPolicy shown = own.value_or(RetentionPolicy{});
  spnKeepItems_->setValue(shown.keepItems);
  spnKeepDays_->setValue(shown.keepDays);
  chkKeepUnread_->setChecked(shown.includeUnread);
}

void frmAddFeed::storeRetention(const QString& feedId) {
  const ItemStore itemStore(context_.paths.itemStore(feedId));
  // A ticked default stores nullopt; otherwise the three controls form the policy, e.g. 50 items,
  // 30 days, unread unticked gives {50, 30, false}.
  const std::optional<RetentionPolicy> chosen =
      chkKeepDefault_->isChecked() ? std::nullopt
                                   : std::optional<RetentionPolicy>(RetentionPolicy{
                                         spnKeepItems_->value(), spnKeepDays_->value(), chkKeepUnread_->isChecked()});
  // An unchanged policy is not written again.
  if (chosen == itemStore.ReadRetention()) return;
  if (!itemStore.WriteRetention(chosen)) {
    reportRuntimeError(context_.messages, QStringLiteral("SaveRetention"), 1,
                       QStringLiteral("Cannot save the retention choice in ") + itemStore.path());
  }
}

QString frmAddFeed::stage() const { return btnOK_->property(kTag).toString(); }

void frmAddFeed::btnOK_Click() {
  // Any stage other than ok, including an empty property, runs the validation again.
  if (stage() == kOk) {
    store();
  } else {
    validate();
  }
}

void frmAddFeed::reject() {
  if (validator_->isRunning()) {
    validator_->cancel();
    return;
  }
  QDialog::reject();
}

int frmAddFeed::chooseFeed(const QList<DiscoveredFeed>& feeds) {
  QStringList choices;
  // Each entry reads "title — url", or only the url when the feed has no title; the picked text is
  // mapped back to an index by its position in choices.
  for (const DiscoveredFeed& feed : feeds)
    choices << (feed.title.isEmpty() ? feed.url : feed.title + QStringLiteral(" \u2014 ") + feed.url);
  QInputDialog picker(this);
  picker.setObjectName(QStringLiteral("dlgPickFeed"));
  picker.setWindowTitle(windowTitle());
  picker.setLabelText(context_.languages.getMessages(QStringLiteral("MSG_DSK_PICK_FEED")));
  picker.setComboBoxItems(choices);
  picker.setComboBoxEditable(false);
  picker.setTextValue(choices.value(0));
  // A dismissed picker returns -1, meaning no feed was chosen.
  if (platform_.runModal(picker) != QDialog::Accepted) return -1;
  return int(choices.indexOf(picker.textValue()));
}

void frmAddFeed::validate() {
  // A second press while a validation runs is ignored.
  if (validator_->isRunning()) return;
  if (util::IsBlank(txtURL_->text())) {
    context_.messages.showMessage(QStringLiteral("Please specify Feed URL."), QStringLiteral("Feed URL?"),
                                  MessageIcon::Exclamation);
    txtURL_->setFocus();
    return;
  }
  // The address and button stay disabled until onValidated enables them again, so the URL cannot
  // change under a running check.
  txtURL_->setEnabled(false);
  btnOK_->setEnabled(false);
  btnOK_->setText(context_.languages.getMessages(QStringLiteral("MSG_WND_VALIDATING")));

  CheckFeedRequest request;
  request.url = txtURL_->text().trimmed();
  request.debugXmlPath = context_.paths.debugXml();
  request.timeoutMs = validationTimeoutMs;
  request.isConnected = [this] { return platform_.isConnected(); };
  // The validation's download goes through the application's shared check queue.
  request.queue = &context_.checks;
  // When the address is a page offering several feeds, the validator calls back here to ask which
  // one.
  request.chooseFeed = [this](const QList<DiscoveredFeed>& feeds) { return chooseFeed(feeds); };
  validator_->start(request);
}

void frmAddFeed::onValidated(const FeedDetection& detection) {
  // The page's feed is what gets subscribed; the user sees which.
  if (detection.ok() && !detection.feedUrl.isEmpty()) txtURL_->setText(detection.feedUrl);
  // Any failure sets -1, which the code below treats as not validated; a success keeps the
  // detected type code.
  typeOfFeed_ = static_cast<qint16>(detection.ok() ? detection.type : -1);
  // An edited feed keeps the name the user gave it: the channel's title
  // fills the box only for a new feed, or when the box is empty.
  if (detection.ok() && detection.hasTitle && (EditMode == 0 || util::IsBlank(txtChannel_->text()))) {
    txtChannel_->setText(detection.title);
  }

  txtURL_->setEnabled(true);
  btnOK_->setEnabled(true);
  // Subscribed already: the user hears where, and the address stays to edit.
  if (typeOfFeed_ >= 0 && refuseDuplicate(txtURL_->text())) typeOfFeed_ = -1;
  // On failure or a duplicate the stage stays proceed, the address is selected for editing and the
  // button reads proceed again.
  if (typeOfFeed_ < 0) {
    txtURL_->selectAll();
    txtURL_->setFocus();
    btnOK_->setText(context_.languages.getMessages(QStringLiteral("MSG_WND_PROCEED")));
    emit validated();
    return;
  }
  // On success the address is locked and the stage becomes ok, so the next press stores the feed.
  txtURL_->setEnabled(false);
  btnOK_->setText(QStringLiteral("OK"));
  btnOK_->setProperty(kTag, kOk);
  fmDetails_->show();
  txtChannel_->setFocus();
  emit validated();
}

bool frmAddFeed::refuseDuplicate(const QString& url) {
  const std::optional<FeedRecord> known = mFeeds(context_.paths, context_.messages).FindFeedByUrl(url);
  // No match, or a match with the very feed being edited, is no duplicate: editing feed A with A's
  // own address passes.
  if (!known || (EditMode != 0 && known->id == FeedID)) return false;
  const clsLanguages& l = context_.languages;
  // The message's two placeholders take the existing feed's name and category.
  context_.messages.showMessage(l.getMessages(QStringLiteral("MSG_FEED_DUPLICATE")).arg(known->name, known->category),
                                l.getMessages(QStringLiteral("MSG_FEED_DUPLICATETITLE")), MessageIcon::Information);
  return true;
}

void frmAddFeed::store() {
  const QString category = cmbCategories_->currentText();
  // A feed without a category would be stored where the tree never shows it:
  // the user is asked for one.
  if (util::IsBlank(category)) {
    const clsLanguages& l = context_.languages;
    context_.messages.showMessage(l.getMessages(QStringLiteral("MSG_FEED_NOCATEGORY")),
                                  l.getMessages(QStringLiteral("MSG_FEED_NOCATEGORYTITLE")), MessageIcon::Exclamation);
    cmbCategories_->setFocus();
    return;
  }
  // Checked again because the stored feeds may have changed since the validation.
  if (refuseDuplicate(txtURL_->text())) return;
  mCategories categories(context_.paths, context_.messages);
  // An existing category is reused; AddCategory runs only for a new name, and its failure stops
  // before anything is written.
  if (!categories.CategoryExists(category) && !categories.AddCategory(category)) {
    context_.messages.showMessage(
        QStringLiteral("Application failed to create specified Category. Please try some other Category name or "
                       "choose from existing ones."),
        QStringLiteral("Failed to Create Category!"), MessageIcon::Exclamation);
    return;
  }
  FeedRecord record;
  record.name = ItemTitle::plain(txtChannel_->text());
  record.category = category;
  // typeOfFeed_ is at least 0 here, since store runs only in the ok stage, which onValidated sets
  // only for a valid type.
  record.type = feedTypeFromCode(typeOfFeed_);
  // Editing keeps the feed's id so EditFeed finds the same record; a new feed gets a fresh id.
  record.id = EditMode != 0 ? FeedID : util::NewFeedID();
  // "user:password@" in the address goes to the keyring, not into feeds.fdb.
  const std::optional<QString> kept = context_.feedCredentials.keep(record.id, txtURL_->text());
  // An empty optional means the credentials could not be kept, and nothing is saved.
  if (!kept) {
    context_.messages.showMessage(
        QStringLiteral("Application failed to keep the user name and password of the Feed URL. The feed was not "
                       "saved."),
        QStringLiteral("Failed to Save Feed!"), MessageIcon::Exclamation);
    return;
  }
  // The stored URL is the one keep returned, not the typed text.
  record.url = *kept;
  mFeeds feeds(context_.paths, context_.messages);
  const bool stored = EditMode != 0 ? feeds.EditFeed(record, false) : feeds.AddFeed(record);
  // On failure the dialog stays open, and retention, pictures and the tree are left as they were.
  if (!stored) return;
  // Retention and pictures go into the feed's item store by id, once the record exists.
  storeRetention(record.id);
  storePictures(record.id);
  // Only a new subscription is reported through addedFeedId.
  if (EditMode == 0) addedFeedId_ = record.id;
  // The tree reloads before the dialog closes, so it shows the new or edited feed.
  if (reloadTree_) reloadTree_();
  accept();
}

}  // namespace tidewell
