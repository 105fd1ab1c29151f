/*
 * Keeps the program's messages and window captions, and the localization file they are translated
 * from. The constructor fills slots_ with defaultMessages(); each slot holds a key, its English
 * wording and its current text. loadLanguage() reads one LANGUAGE_GROUP of the file into lines_
 * and then copies every caption found there into the slots' texts. getMessages() looks a message
 * up by key, getCaption() reads lines_ directly, and translate() maps an English text a window
 * already shows back to the loaded translation. The file is taken apart by plain text search for
 * its tags, not by an XML parser; isValidUpdate() checks a downloaded file, and
 * writeEnglishGroup() writes captions back as the file's English group.
 */
#include "l10n/clsLanguages.h"

#include "core/Utilities.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace tidewell {

namespace {

// Every search for these tags ignores case; the group's opening tag has no ">" so that attributes
// such as xml:lang may follow the name.
const QString kGroupOpen = QStringLiteral("<LANGUAGE_GROUP");
const QString kGroupClose = QStringLiteral("</LANGUAGE_GROUP>");
const QString kNameOpen = QStringLiteral("<LANGUAGE_NAME>");
const QString kNameClose = QStringLiteral("</LANGUAGE_NAME>");
const QString kItemsOpen = QStringLiteral("<TRANSLATION_ITEMS>");
const QString kItemsClose = QStringLiteral("</TRANSLATION_ITEMS>");

// Raises only the first character and leaves the rest as written, so "fertig!" becomes "Fertig!";
// an empty text comes back unchanged.
QString upperFirst(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

// The text between open and close inside [from, to), or a null string when
// open is not there. A missing close takes the rest of the range. Both tags
// are looked for inside the range only: searching on to the end of the file
// for every group made a file of many unclosed groups take minutes.
QString between(const QString& text, const QString& open, const QString& close, qsizetype from, qsizetype to) {
  // Cutting the view at to makes both searches stop there, so a close lying beyond the range is
  // not taken; positions in the view still count from the start of text, which is why the result
  // is cut from text itself.
  const QStringView range = QStringView(text).first(to);
  // The search ignores case, so "<language_name>" in a hand-edited file is found as well.
  const qsizetype start = range.indexOf(open, from, Qt::CaseInsensitive);
  if (start < 0) return {};
  const qsizetype begin = start + open.size();
  qsizetype end = range.indexOf(close, begin, Qt::CaseInsensitive);
  // Worked case: open found at 10 with 15 characters and no close before to = 100 gives begin 25,
  // end 100 and the 75 characters from 25 to 100.
  if (end < 0) end = to;
  return text.mid(begin, end - begin);
}

// One LANGUAGE_GROUP block: begin is where its opening tag starts, end where its closing tag
// starts or, without one, where the next group starts or the text ends; the closing tag itself
// lies outside [begin, end).
struct Group {
  QString name;
  qsizetype begin;
  qsizetype end;
};

// The LANGUAGE_GROUP blocks in file order. A group without its closing tag
// runs to the next group or the end of the file, so one forgotten tag costs
// nothing but itself.
QList<Group> languageGroups(const QString& text) {
  QList<Group> groups;
  qsizetype pos = 0;
  while (true) {
    // "<LANGUAGE_GROUP" is not found inside "</LANGUAGE_GROUP>", where a slash stands between "<"
    // and the name, so only opening tags start a group.
    const qsizetype start = text.indexOf(kGroupOpen, pos, Qt::CaseInsensitive);
    if (start < 0) break;
    // Finding the next opening tag first bounds the search for this group's close, so a close that
    // follows a later group's opening tag is not taken for this group.
    const qsizetype next = text.indexOf(kGroupOpen, start + kGroupOpen.size(), Qt::CaseInsensitive);
    const qsizetype limit = next >= 0 ? next : text.size();
    qsizetype end = QStringView(text).first(limit).indexOf(kGroupClose, start, Qt::CaseInsensitive);
    if (end < 0) end = limit;
    // The name is looked for inside the group only, so a group without LANGUAGE_NAME gets an empty
    // name, which ListLanguages() skips and isValidUpdate() refuses.
    groups.append({between(text, kNameOpen, kNameClose, start, end).trimmed(), start, end});
    // The next search starts at this group's end, which lies past its start, so every pass moves
    // forward. With "<LANGUAGE_GROUP>…</LANGUAGE_GROUP><LANGUAGE_GROUP>…" the second pass starts
    // at the first close and finds the second group, which runs to the text's end.
    pos = end;
  }
  return groups;
}

QString readLocalization(const QString& path) {
  QFile file(path);
  // An unreadable or oversized file gives an empty string; the read below is capped at the same
  // size, so a file that grows after this check still yields at most kMaxFileBytes bytes.
  if (!file.open(QIODevice::ReadOnly) || file.size() > clsLanguages::kMaxFileBytes) return {};
  const QByteArray bytes = file.read(clsLanguages::kMaxFileBytes);
  QStringDecoder utf8(QStringDecoder::Utf8);
  // The decoder notes whether any byte sequence was invalid; hasError() is asked right after this
  // single call, so it speaks of this file's bytes alone.
  QString text = utf8(bytes);
  if (utf8.hasError()) {
    // A UTF-8 file with a damaged byte keeps its other translations intact;
    // only a file without a single UTF-8 sequence is taken as an ANSI one.
    const bool hasUtf8Sequence = std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0x7f && c != QChar::ReplacementCharacter; });
    // Example: a file whose only non-ASCII bytes are single Latin-1 accented letters decodes to
    // ASCII plus replacement characters, so it is decoded again by util::DecodeLegacyText; a UTF-8
    // file with one stray byte still shows its accented letters and keeps its UTF-8 text.
    if (!hasUtf8Sequence) text = util::DecodeLegacyText(bytes);
  }
  // A leading byte order mark survives decoding as U+FEFF; removing it makes the returned text,
  // which writeEnglishGroup() also writes back, start with the file's first real character.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

}  // namespace

clsLanguages::clsLanguages(AppIdentity identity, AppPaths paths)
    : identity_(std::move(identity)), paths_(std::move(paths)) {
  // Each default message becomes a slot whose text and English wording are equal, which is how
  // translate() tells a message that is still untranslated from a translated one.
  for (const auto& [key, text] : defaultMessages()) setMessage(key, text);
}

// The list is built once, on the first call, and shared by every instance; its keys, with those
// the current file already has, are the keys isValidUpdate() accepts in a downloaded file.
const QList<QPair<QString, QString>>& clsLanguages::defaultMessages() {
  static const QList<QPair<QString, QString>> messages = {
      {QStringLiteral("MSG_DELETE1"), QStringLiteral("You are attempting to delete the ")},
      {QStringLiteral("MSG_DELETE2"),
       QStringLiteral(" category. All feeds subscribed under this category will be deleted.")},
      {QStringLiteral("MSG_DELETE3"), QStringLiteral("Continue?")},
      {QStringLiteral("MSG_DELETE4"), QStringLiteral("Delete ")},
      {QStringLiteral("MSG_DELETE5"), QStringLiteral("Are you sure you want to delete the selected item?")},
      {QStringLiteral("MSG_BUSY"),
       QStringLiteral("Application is currently busy in executing Feed Check process. Interface cannot be closed; "
                      "please try again later.")},
      {QStringLiteral("CAPTION_FRMADDFEED"), QStringLiteral("Add New Feed")},
      {QStringLiteral("CAPTION_FRMAPPSETTINGS"), QStringLiteral("Application Settings")},
      {QStringLiteral("CAPTION_FRMCATEGORY"), QStringLiteral("Add/Edit Category")},
      {QStringLiteral("CAPTION_FRMCONFIRMCLOSE"), QStringLiteral("Confirm Close")},
      {QStringLiteral("CAPTION_FRMEMAILSETTINGS"), QStringLiteral("Email Settings")},
      {QStringLiteral("MSG_TITLELANGUAGE"), QStringLiteral("Change Language")},
      {QStringLiteral("CAPTION_FRMSCHEDULER"), QStringLiteral("Scheduler")},
      {QStringLiteral("CAPTION_FRMSENDEMAIL"), QStringLiteral("Send Email")},
      {QStringLiteral("MSG_MINIMIZED"), QStringLiteral("is minimized here!")},
      {QStringLiteral("MSG_TRAY"),
       QStringLiteral("Double-click this icon to show application interface or Right-click for more options!\"")},
      // Shown after a new localization file was fetched; an empty box would tell the user nothing.
      {QStringLiteral("MSG_DOWNLOADED"),
       QStringLiteral("The latest language file was downloaded. Choose your language from the list.")},
      // The desktop notification's action that shows the announced feed.
      {QStringLiteral("MSG_DSK_OPEN"), QStringLiteral("Open")},
      {QStringLiteral("MSG_DSK_NEWITEMS"), QStringLiteral("%1 -- %2 New Items")},
      {QStringLiteral("MSG_DSK_OPML_IMPORT"), QStringLiteral("Import OPML")},
      {QStringLiteral("MSG_DSK_OPML_EXPORT"), QStringLiteral("Export OPML")},
      {QStringLiteral("MSG_DSK_OPML_UNREADABLE"), QStringLiteral("Cannot read %1.")},
      {QStringLiteral("MSG_DSK_OPML_NOTHING"), QStringLiteral("Nothing was imported.")},
      {QStringLiteral("MSG_DSK_OPML_CHECKING"), QStringLiteral("Checking the feeds of the list ...")},
      {QStringLiteral("MSG_DSK_CANCEL"), QStringLiteral("Cancel")},
      {QStringLiteral("MSG_DSK_OPML_SUMMARY"),
       QStringLiteral("%1 added, %2 skipped as already subscribed, %3 refused.")},
      {QStringLiteral("MSG_DSK_OPML_FULL"),
       QStringLiteral("%1 feeds did not fit in the category \"%2\": a category holds no more than %3 feeds.")},
      {QStringLiteral("MSG_DSK_OPML_UNWRITABLE"), QStringLiteral("Cannot write %1.")},
      {QStringLiteral("MSG_DSK_OPML_WRITTEN"), QStringLiteral("%1 categories with %2 feeds written to %3.")},
      {QStringLiteral("MSG_DSK_PICK_FEED"), QStringLiteral("The page offers several feeds. Choose one:")},
      // What the close confirmation's answer will do, when it is not "minimize to the tray".
      {QStringLiteral("MSG_WND_CLOSEEXIT"),
       QStringLiteral("From now on, closing the window exits the application completely; scheduled tasks do not run "
                      "while it is closed.")},
      // The texts of the message boxes and the captions the windows set as they
      // work; LocalizedMessages finds a box's text by its English wording.
      {QStringLiteral("MSG_WND_DBINVALID"),
       QStringLiteral(
           "Application failed to load Feeds Database. Please reinstall application to resolve this issue.")},
      {QStringLiteral("MSG_WND_DBINVALIDTITLE"), QStringLiteral("Invalid Database File Format!")},
      {QStringLiteral("MSG_WND_DBSTRUCTURE"),
       QStringLiteral(
           "Appliaction failed to access Records in Database. Please reinstal application to resolve this issue.")},
      {QStringLiteral("MSG_WND_DBSTRUCTURETITLE"), QStringLiteral("Invalid Record Structure!")},
      {QStringLiteral("MSG_WND_CATMISSING"),
       QStringLiteral("Application failed to locate Feed category \"%1\" in Database!")},
      {QStringLiteral("MSG_WND_CATMISSINGTITLE"), QStringLiteral("Failed to access specified Category!")},
      {QStringLiteral("MSG_WND_MOVEMISSING"), QStringLiteral("Application failed to locate %1 in Database!")},
      {QStringLiteral("MSG_WND_MOVEMISSINGTITLE"), QStringLiteral("Category not found!")},
      {QStringLiteral("MSG_WND_CATEXISTS"),
       QStringLiteral("Category with same Name already exists. Try some other Category Name ...")},
      {QStringLiteral("MSG_WND_CATEXISTSTITLE"), QStringLiteral("Category Exists!")},
      {QStringLiteral("MSG_WND_RENAMEFAILED"),
       QStringLiteral("Application failed to access Category named \"%1\" in database. Edit operation failed. Please "
                      "Refresh Category tree and try again ...")},
      {QStringLiteral("MSG_WND_ALERT"), QStringLiteral("Alert!")},
      {QStringLiteral("MSG_WND_MOVEFEED"),
       QStringLiteral("Are you sure you want to move selected Feed from \"%1\" to \"%2\" category?")},
      {QStringLiteral("MSG_WND_MOVEFEEDTITLE"), QStringLiteral("Change Category?")},
      {QStringLiteral("MSG_WND_FEEDEXISTS"),
       QStringLiteral("Feed with same URL already exists under category \"%1\".")},
      {QStringLiteral("MSG_WND_FEEDEXISTSTITLE"), QStringLiteral("Feed already Exists!")},
      {QStringLiteral("MSG_WND_CATNAME"), QStringLiteral("Please specify Name of Category.")},
      {QStringLiteral("MSG_WND_CATNAMETITLE"), QStringLiteral("Category Name?")},
      {QStringLiteral("MSG_WND_FEEDURL"), QStringLiteral("Please specify Feed URL.")},
      {QStringLiteral("MSG_WND_FEEDURLTITLE"), QStringLiteral("Feed URL?")},
      {QStringLiteral("MSG_WND_CATCREATE"),
       QStringLiteral("Application failed to create specified Category. Please try some other Category name or choose "
                      "from existing ones.")},
      {QStringLiteral("MSG_WND_CATCREATETITLE"), QStringLiteral("Failed to Create Category!")},
      {QStringLiteral("MSG_WND_CHECKOFFLINE"),
       QStringLiteral("Application attempted to fetch Feed data to test Feed URL but failed to access Internet "
                      "connection on this machine. Please make sure that you're connected to Internet and Firewall "
                      "application (if any) is configured properly to grant Internet Access for this application.")},
      {QStringLiteral("MSG_WND_CHECKOFFLINETITLE"), QStringLiteral("Failed to access Internet!")},
      {QStringLiteral("MSG_WND_CHECKTIMEOUT"),
       QStringLiteral("Server did not respond in timely manner. Application failed to access Feed data. Server may be "
                      "down right now, please try again later.")},
      {QStringLiteral("MSG_WND_CHECKTIMEOUTTITLE"), QStringLiteral("Timeout Error!")},
      {QStringLiteral("MSG_WND_CHECKFORMAT"),
       QStringLiteral(
           "Feed data returned by specified URL is not in a valid format. Please check URL and try again ...")},
      {QStringLiteral("MSG_WND_CHECKFORMATTITLE"), QStringLiteral("Invalid Feed Data Format!")},
      {QStringLiteral("MSG_WND_CHECKTYPE"),
       QStringLiteral(
           "Format of data returned by specified Feed URL is not supported by current version of application. Please "
           "specify RSS 2.0 or ATOM 1.0 type Feed that may include PodCast media information.")},
      {QStringLiteral("MSG_WND_CHECKTYPETITLE"), QStringLiteral("Feed Type Not Supported!")},
      {QStringLiteral("MSG_WND_FETCHFAILED"), QStringLiteral("Application failed to fetch Feed Data! ")},
      {QStringLiteral("MSG_WND_FETCHFAILEDTITLE"), QStringLiteral("Download Failed!")},
      {QStringLiteral("MSG_WND_FETCHTIMEOUT"),
       QStringLiteral("Server did not respond in timely manner. Application failed to fetch Feed Data!")},
      {QStringLiteral("MSG_WND_FETCHTIMEOUTTITLE"), QStringLiteral("Server Timeout!")},
      {QStringLiteral("MSG_WND_EMPTYSTREAM"), QStringLiteral("Server returned empty data stream!")},
      {QStringLiteral("MSG_WND_BADRESPONSE"), QStringLiteral("Invalid Server Response!")},
      {QStringLiteral("MSG_WND_BADXML"), QStringLiteral("Server returned Feed data in invalid XML format!")},
      {QStringLiteral("MSG_WND_BADDATA"), QStringLiteral("Invalid Data Format!")},
      {QStringLiteral("MSG_WND_BADFEEDXML"), QStringLiteral("Invalid Feed XML!")},
      {QStringLiteral("MSG_WND_STORELOAD"), QStringLiteral("Failed to load the Feed Data file details.")},
      {QStringLiteral("MSG_WND_STORERECORDS"),
       QStringLiteral("Application failed to access Records in Feed Data file!")},
      {QStringLiteral("MSG_WND_STOREITEM"),
       QStringLiteral("Application failed to access Feed Data file. Item details cannot be fetched.")},
      {QStringLiteral("MSG_WND_STOREMISSING"), QStringLiteral("Feed Data file is missing!")},
      {QStringLiteral("MSG_WND_VIEWOFFLINE"),
       QStringLiteral("Cannot check Feed URL for new Items, Application failed to access Internet on this machine. "
                      "Please make sure you're connected to Internet and Firewall application (if any) is configured "
                      "properly to grant Internet access for ")},
      {QStringLiteral("MSG_WND_OFFLINETITLE"), QStringLiteral("Working Offline?")},
      {QStringLiteral("MSG_WND_STOREBUSY"),
       QStringLiteral("The Feed Data file is in use by another check. Please try again in a moment.")},
      {QStringLiteral("MSG_WND_STOREBUSYTITLE"), QStringLiteral("Feed Data file is busy!")},
      {QStringLiteral("MSG_PIC_DEFAULT"), QStringLiteral("As set for all feeds")},
      {QStringLiteral("MSG_PIC_LOAD"), QStringLiteral("Load")},
      {QStringLiteral("MSG_PIC_BLOCK"), QStringLiteral("Do not load")},
      {QStringLiteral("MSG_WND_NOVIEWTPL"),
       QStringLiteral(
           "Required Preview object file is missing or hidden. Please reinstall application to resolve this issue.")},
      {QStringLiteral("MSG_WND_ERRORTITLE"), QStringLiteral("Error!")},
      {QStringLiteral("MSG_WND_BADVIEWTPL"),
       QStringLiteral("Invalid Item Preview object data. Either file is damaged or replaced by another file. Please "
                      "reinstall the Application to resolve this issue.")},
      {QStringLiteral("MSG_WND_BADVIEWTPLTITLE"), QStringLiteral("Invalid Preview data object!")},
      {QStringLiteral("MSG_WND_ITEMGONE"),
       QStringLiteral("Application failed to access details for selected Feed Item. Either item is deleted or Feed "
                      "Data file is not accessible to application.")},
      {QStringLiteral("MSG_WND_ITEMGONETITLE"), QStringLiteral("Failed to locate item in Feed Data File!")},
      {QStringLiteral("MSG_WND_NOSERVER"),
       QStringLiteral(
           "Email Server Settings are not properly configured. Would you like to set Email Server Settings now?")},
      {QStringLiteral("MSG_WND_NOSERVERTITLE"), QStringLiteral("Email Server Settings not configured!")},
      {QStringLiteral("MSG_WND_CANNOTSEND"), QStringLiteral("Application cannot send Email. Please configure Email "
                                                            "Server from \"Email Settings\" panel and try again.")},
      {QStringLiteral("MSG_WND_CANNOTSENDTITLE"), QStringLiteral("Cannot Send Email!")},
      {QStringLiteral("MSG_WND_NOEMAILTPL"), QStringLiteral("Required Email Message object file is missing or hidden. "
                                                            "Please reinstall application to resolve this issue.")},
      {QStringLiteral("MSG_WND_LOADING"), QStringLiteral(" (loading ...)")},
      {QStringLiteral("MSG_WND_CHECKING"), QStringLiteral(" (checking ...)")},
      {QStringLiteral("MSG_WND_PARSING"), QStringLiteral(" (parsing ...)")},
      {QStringLiteral("MSG_WND_UPDATING"), QStringLiteral(" (updating ...)")},
      {QStringLiteral("MSG_WND_NEWMARK"), QStringLiteral(" [new]")},
      {QStringLiteral("MSG_WND_NODATE"), QStringLiteral("No Date Info Provided")},
      {QStringLiteral("MSG_WND_SAVEAS"), QStringLiteral("Save As ...")},
      {QStringLiteral("MSG_WND_HTMLFILES"), QStringLiteral("HTML Files (*.htm *.html)")},
      {QStringLiteral("MSG_WND_TEXTFILES"), QStringLiteral("Text Files (*.txt)")},
      {QStringLiteral("MSG_WND_PLACEHOLDER"), QStringLiteral("Select an item to read it here.")},
      {QStringLiteral("MSG_WND_OPENORIGINAL"), QStringLiteral("Open original")},
      {QStringLiteral("MSG_WND_SHOWNBY"), QStringLiteral("Shown by ")},
      {QStringLiteral("MSG_WND_PLAY"), QStringLiteral("Play")},
      {QStringLiteral("MSG_WND_INSCHEDULE"), QStringLiteral("Selected Source is already added to the Schedule List.")},
      {QStringLiteral("MSG_WND_INSCHEDULETITLE"), QStringLiteral("Source already in Schedule List!")},
      {QStringLiteral("MSG_WND_REMOVESOURCE"),
       QStringLiteral("Are you sure you want to Remove \"%1\" from the Schedule List?")},
      {QStringLiteral("MSG_WND_REMOVESOURCETITLE"), QStringLiteral("Remove from Schedule List?")},
      {QStringLiteral("MSG_WND_DISABLESCHEDULER"), QStringLiteral("You've selected to Disable Scheduler. Continue?")},
      {QStringLiteral("MSG_WND_DISABLESCHEDULERTITLE"), QStringLiteral("Disable Scheduler?")},
      {QStringLiteral("MSG_WND_NOSOURCES"),
       QStringLiteral("You've enabled Scheduler, but no Feed Sources are configured for Scheduled check.")},
      {QStringLiteral("MSG_WND_NOSOURCESTITLE"), QStringLiteral("No Sources Selected!")},
      {QStringLiteral("MSG_WND_NOINTERVAL"), QStringLiteral("Please set Schedule Execution Interval.")},
      {QStringLiteral("MSG_WND_NOINTERVALTITLE"), QStringLiteral("Execution Frequency?")},
      {QStringLiteral("MSG_WND_EXECUTING"), QStringLiteral("Status: Executing Schedule")},
      {QStringLiteral("MSG_WND_READY"), QStringLiteral("Status: Ready.")},
      {QStringLiteral("MSG_WND_EMAILSAVED"), QStringLiteral("Email Settings are Successfully Saved!")},
      {QStringLiteral("MSG_WND_DONE"), QStringLiteral("Done!")},
      {QStringLiteral("MSG_WND_APPSAVED"),
       QStringLiteral("Application Settings successfully saved to Application Configuration File.")},
      {QStringLiteral("MSG_WND_SCHEDULERSAVED"),
       QStringLiteral("Scheduler Settings are Successfully saved to Application Configuration file!")},
      {QStringLiteral("MSG_WND_FIELDEMPTY"), QStringLiteral("Required Field is Empty!")},
      {QStringLiteral("MSG_WND_NEEDSERVER"), QStringLiteral("Please specify SMTP Email Server Name.")},
      {QStringLiteral("MSG_WND_NEEDPORT"), QStringLiteral("Please specify SMTP Port Number. (Default = 25).")},
      {QStringLiteral("MSG_WND_SENDOFFLINE"),
       QStringLiteral("Application faled to access Internet connection on this machine. Please make sure you're "
                      "connected to Internet and try again ...")},
      {QStringLiteral("MSG_WND_SENT"), QStringLiteral("Email Successfully Sent!")},
      {QStringLiteral("MSG_WND_SENDFAILED"), QStringLiteral("Failed to Send Email due to following error: ")},
      {QStringLiteral("MSG_WND_SENDERROR"), QStringLiteral("Error: Failed to send Email!")},
      {QStringLiteral("MSG_WND_SENDING"), QStringLiteral("Sending ... (%1%)")},
      {QStringLiteral("MSG_WND_IDLE"), QStringLiteral("Idle.")},
      {QStringLiteral("MSG_WND_GREETING1"), QStringLiteral("Hello,")},
      {QStringLiteral("MSG_WND_GREETING2"),
       QStringLiteral("I have found an interesting article that you may want to look at, which is attached below.")},
      {QStringLiteral("MSG_WND_SUBJECT"), QStringLiteral("An Article from \"%1\"")},
      {QStringLiteral("MSG_WND_RECIPIENTTITLE"), QStringLiteral("Recipient Address?")},
      {QStringLiteral("MSG_WND_NORECIPIENT"),
       QStringLiteral("Please enter at least one recipient address in the \"To:\" field.")},
      {QStringLiteral("MSG_WND_BADRECIPIENT"),
       QStringLiteral("\"%1\" is not a valid e-mail address. Nothing was sent.")},
      {QStringLiteral("MSG_WND_RECIPIENTBREAK"),
       QStringLiteral("The recipient list contains a line break. Please enter the addresses on one line, separated by "
                      "semi-colons (;).")},
      {QStringLiteral("MSG_WND_DELETEFEED"),
       QStringLiteral("Are you sure you want to delete the feed \"%1\" with its stored items?")},
      {QStringLiteral("MSG_WND_WHYADDRESS"), QStringLiteral("The address is not a valid web address.")},
      {QStringLiteral("MSG_WND_WHYUNREACHABLE"), QStringLiteral("The server could not be reached: ")},
      {QStringLiteral("MSG_WND_WHYSTATUS"), QStringLiteral("The server answered with HTTP status %1.")},
      {QStringLiteral("MSG_WND_WHYEMPTY"), QStringLiteral("The server sent no data.")},
      {QStringLiteral("MSG_WND_WHYPAGE"), QStringLiteral("The address leads to a web page, not to a feed.")},
      {QStringLiteral("MSG_WND_WHYXML"), QStringLiteral("The data is not well-formed XML.")},
      {QStringLiteral("MSG_WND_ERRORLINE"), QStringLiteral("Error on Line ")},
      {QStringLiteral("MSG_WND_SHOW"), QStringLiteral("Show")},
      {QStringLiteral("MSG_WND_HIDE"), QStringLiteral("Hide")},
      {QStringLiteral("MSG_WND_ROOT"), QStringLiteral("Subscribed Feeds")},
      {QStringLiteral("MSG_WND_ADDFEEDTITLE"), QStringLiteral("Add New Feed ...")},
      {QStringLiteral("MSG_WND_EDITFEEDTITLE"), QStringLiteral("Edit Feed Details ...")},
      {QStringLiteral("MSG_WND_VALIDATING"), QStringLiteral("Validating...")},
      {QStringLiteral("MSG_WND_PROCEED"), QStringLiteral("Proceed...")},
      {QStringLiteral("MSG_WND_ADDCATEGORY"), QStringLiteral("Add Category")},
      {QStringLiteral("MSG_WND_SAVEDETAILS"), QStringLiteral("Save Details")},
      {QStringLiteral("MSG_WND_VISIT"), QStringLiteral("Visit ")},
      {QStringLiteral("MSG_WND_BY"), QStringLiteral(" by ")},
      {QStringLiteral("MSG_WND_CHOOSELANGUAGE"), QStringLiteral("Choose Language Here")},
      {QStringLiteral("MSG_WND_CLOSETASKBAR"),
       QStringLiteral("This desktop has no System Tray: Keep Running minimizes the window to the task bar.")},
      // After an item's text where a page's bounds cut it short.
      {QStringLiteral("MSG_SEC_CUT"), QStringLiteral("This item is longer than a page can show; the rest is cut off "
                                                     "here and kept with the stored item.")},
      // An address from a feed that is not handed to the desktop (only web pages, and mail links).
      {QStringLiteral("MSG_LNK_REFUSEDTITLE"), QStringLiteral("Address not opened")},
      {QStringLiteral("MSG_LNK_REFUSED"),
       QStringLiteral(
           "This address is not opened: only web addresses (http and https) are handed to other programs: %1")},
      // Several feeds taken off the scheduler's list at once.
      {QStringLiteral("MSG_SCH_REMOVEMANY"),
       QStringLiteral("Are you sure you want to Remove these %1 feeds from Schedule List?")},
      // The desktop had no program that opened an address or the help file.
      {QStringLiteral("MSG_LNK_NOPROGRAM"),
       QStringLiteral("No program opened %1. Choose a default web browser (or mail program) in the desktop's "
                      "settings and try again.")},
      // Saving a podcast's enclosure: the box titles and texts.
      {QStringLiteral("MSG_ART_DOWNLOAD"), QStringLiteral("Download enclosure")},
      {QStringLiteral("MSG_ART_DOWNLOADING"), QStringLiteral("Downloading the enclosure ...")},
      {QStringLiteral("MSG_ART_SAVED"), QStringLiteral("The enclosure was saved to ")},
      {QStringLiteral("MSG_ART_FAILED"), QStringLiteral("The enclosure could not be saved: ")},
      {QStringLiteral("MSG_ART_CANCEL"), QStringLiteral("Cancel")},
      {QStringLiteral("MSG_ART_PROGRESS"), QStringLiteral("%1 of %2, %3/s")},
      {QStringLiteral("MSG_ART_PROGRESSU"), QStringLiteral("%1 so far, %2/s")},
      // Everyday reading: counts, updates, the filter and the search.
      {QStringLiteral("MSG_IDX_STARRED"), QStringLiteral("Starred")},
      {QStringLiteral("MSG_IDX_COLFEED"), QStringLiteral("Feed")},
      {QStringLiteral("MSG_IDX_COLTITLE"), QStringLiteral("Title")},
      {QStringLiteral("MSG_IDX_COLDATE"), QStringLiteral("Published On")},
      {QStringLiteral("MSG_IDX_UPDATING"), QStringLiteral("Updating %1 of %2 ...")},
      {QStringLiteral("MSG_IDX_UPDATED"), QStringLiteral("All feeds updated.")},
      {QStringLiteral("MSG_IDX_UPDATEBUSY"), QStringLiteral("A feed check is already running.")},
      {QStringLiteral("MSG_IDX_FILTER"), QStringLiteral("Filter items (title and text)")},
      {QStringLiteral("MSG_IDX_SEARCH"), QStringLiteral("Search all items")},
      {QStringLiteral("MSG_IDX_SEARCHHINT"), QStringLiteral("Words to find (all must match)")},
      {QStringLiteral("MSG_IDX_NOUNREAD"), QStringLiteral("No unread items left.")},
      {QStringLiteral("MSG_IDX_REBUILT"),
       QStringLiteral("The item index was damaged and has been built again from the item stores.")},
      {QStringLiteral("MSG_IDX_UPDFAILED"), QStringLiteral("%1 feeds updated, %2 failed.")},
      {QStringLiteral("MSG_IDX_UPDSTOPPED"), QStringLiteral("Stopped: %1 of %2 feeds updated, %3 failed.")},
      {QStringLiteral("MSG_IDX_MARKALLASK"), QStringLiteral("Mark every item of every feed as read?")},
      {QStringLiteral("MSG_IDX_MARKALLTITLE"), QStringLiteral("Mark Every Feed as Read")},
      {QStringLiteral("MSG_IDX_MARKED"), QStringLiteral("%1 items marked as read.")},
      {QStringLiteral("MSG_IDX_UNDO"), QStringLiteral("Undo")},
      {QStringLiteral("MSG_IDX_UNMARKED"), QStringLiteral("The items are unread again.")},
      {QStringLiteral("MSG_ACCOUNT_REMOVETITLE"), QStringLiteral("Remove Account")},
      {QStringLiteral("MSG_ACCOUNT_REMOVEASK"), QStringLiteral("Remove the account \"%1\" from Tidewell? Only the copy "
                                                               "here goes: the server keeps its feeds and articles.")},
      {QStringLiteral("MSG_ACCOUNT_REMOVE"), QStringLiteral("Remove Account")},
      {QStringLiteral("MSG_ACCOUNT_UPDATE"), QStringLiteral("Update Account")},
      {QStringLiteral("MSG_ACCOUNT_ADDFAILED"), QStringLiteral("Account Not Added")},
      {QStringLiteral("MSG_ACCOUNT_NAMETAKEN"),
       QStringLiteral("An account is named \"%1\" already. Please give this one another name.")},
      {QStringLiteral("MSG_ACCOUNT_USERCHANGED"),
       QStringLiteral("This account holds the feeds and reading of \"%1\". To read as another user, remove the "
                      "account and add it again.")},
      {QStringLiteral("MSG_ACCOUNT_BADADDRESS"),
       QStringLiteral("\"%1\" is not an http or https address, or the user name is missing.")},
      {QStringLiteral("MSG_ACCOUNT_SIGNINGIN"), QStringLiteral("Signing in to the server ...")},
      {QStringLiteral("CAPTION_FRMADDACCOUNT"), QStringLiteral("Add Account")},
      {QStringLiteral("MSG_ACCOUNT_EDIT"), QStringLiteral("Edit Account...")},
      {QStringLiteral("MSG_ACCOUNT_EDITTITLE"), QStringLiteral("Edit Account")},
      {QStringLiteral("MSG_ACCOUNT_EDITSAVE"), QStringLiteral("Save")},
      {QStringLiteral("MSG_ACCOUNT_EDITFAILED"), QStringLiteral("Account Not Changed")},
      {QStringLiteral("MSG_ACCOUNT_KEEPPASSWORD"), QStringLiteral("(empty: the password stays as it is)")},
      {QStringLiteral("MSG_ACCOUNT_NEWFEED"), QStringLiteral("New Feed...")},
      {QStringLiteral("MSG_ACCOUNT_MOVEFEED"), QStringLiteral("Move to...")},
      {QStringLiteral("MSG_ACCOUNT_UNSUBSCRIBE"), QStringLiteral("Unsubscribe Feed")},
      {QStringLiteral("MSG_ACCOUNT_UNSUBSCRIBEASK"),
       QStringLiteral("Unsubscribe \"%1\" on the server of the account \"%2\"? Its items here go too.")},
      {QStringLiteral("MSG_ACCOUNT_RENAMEFEED"), QStringLiteral("Rename (the server does not allow it)")},
      {QStringLiteral("MSG_ACCOUNT_SUBSCRIBEFAILED"), QStringLiteral("Feed Not Subscribed")},
      {QStringLiteral("MSG_ACCOUNT_UNSUBSCRIBEFAILED"), QStringLiteral("Feed Not Unsubscribed")},
      {QStringLiteral("MSG_ACCOUNT_MOVEFAILED"), QStringLiteral("Feed Not Moved")},
      {QStringLiteral("CAPTION_FRMACCOUNTFEED"), QStringLiteral("New Feed in the Account")},
      {QStringLiteral("MSG_IDX_SYNCSTOPPED"),
       QStringLiteral("Stopped: the sync of the accounts was cut short; what it brought is kept.")},
      {QStringLiteral("MSG_IDX_SYNCING"), QStringLiteral("Syncing the account %1 (%2 of %3) ...")},
      {QStringLiteral("MSG_IDX_ACCOUNTNOCATEGORY"), QStringLiteral("Uncategorized")},
      {QStringLiteral("MSG_FEED_DUPLICATE"),
       QStringLiteral("This feed is already subscribed as \"%1\" in the category \"%2\".")},
      {QStringLiteral("MSG_FEED_DUPLICATETITLE"), QStringLiteral("Already Subscribed")},
      {QStringLiteral("MSG_FEED_NOCATEGORY"),
       QStringLiteral("Please choose a category for the feed, or type the name of a new one.")},
      {QStringLiteral("MSG_FEED_NOCATEGORYTITLE"), QStringLiteral("Category?")},
      {QStringLiteral("MSG_IDX_STOPBUTTON"), QStringLiteral("Stop")},
      {QStringLiteral("MSG_IDX_PROGRESS"), QStringLiteral("Progress of the update")},
      {QStringLiteral("MSG_TREE_FAILED"), QStringLiteral("Last check failed (%1): %2")},
      // The security of the SMTP session: its choices, the question before an
      // unencrypted login and the reports of a session that could not be secured.
      {QStringLiteral("MSG_SMTP_STARTTLS"), QStringLiteral("STARTTLS required")},
      {QStringLiteral("MSG_SMTP_TLS"), QStringLiteral("TLS (implicit)")},
      {QStringLiteral("MSG_SMTP_NONE"), QStringLiteral("None")},
      {QStringLiteral("MSG_SMTP_PLAINLOGIN"),
       QStringLiteral("With the security \"None\" your user name and password go to the SMTP server unencrypted, and "
                      "anyone on the network in between can read them. Send them unencrypted anyway?")},
      {QStringLiteral("MSG_SMTP_PLAINLOGINTITLE"), QStringLiteral("Unencrypted Login?")},
      {QStringLiteral("MSG_SMTP_NOSTARTTLS"),
       QStringLiteral("The SMTP server does not offer an encrypted connection (STARTTLS), so nothing was sent and no "
                      "login data left this computer. If the server really works without encryption, choose the "
                      "security \"None\" in the Email Settings.")},
      {QStringLiteral("MSG_SMTP_NOTSECURED"),
       QStringLiteral("The connection to the SMTP server could not be encrypted, so nothing was sent and no login "
                      "data left this computer: ")},
      // Accounts on sync servers: what a sync reports.
      {QStringLiteral("MSG_SYNC_FAILEDTITLE"), QStringLiteral("Sync failed!")},
      {QStringLiteral("MSG_SYNC_LOGIN"), QStringLiteral("The server %1 refused the user name or the password.")},
      {QStringLiteral("MSG_SYNC_APIOFF"),
       QStringLiteral("The server %1 does not allow API access for the user %2. Switch it on in Tiny Tiny RSS under "
                      "Preferences, Preferences, General: \"Enable API\", then sync again.")},
      {QStringLiteral("MSG_SYNC_SESSION"),
       QStringLiteral("The server %1 ended the session and did not take a new sign-in.")},
      {QStringLiteral("MSG_SYNC_UNREACHABLE"), QStringLiteral("The server %1 cannot be reached: %2")},
      {QStringLiteral("MSG_SYNC_TIMEOUT"), QStringLiteral("The server %1 did not answer within %2 s.")},
      {QStringLiteral("MSG_SYNC_HTTP"), QStringLiteral("The server %1 answered with HTTP status %2.")},
      {QStringLiteral("MSG_SYNC_NOTJSON"),
       QStringLiteral("The server %1 did not answer in JSON. Is it the address of a Tiny Tiny RSS server?")},
      {QStringLiteral("MSG_SYNC_TOOLARGE"),
       QStringLiteral("An answer of the server %1 was larger than %2 MiB and was not read.")},
      {QStringLiteral("MSG_SYNC_BADANSWER"),
       QStringLiteral("The server %1 answered %2 without what the answer must hold.")},
      {QStringLiteral("MSG_SYNC_REFUSED"), QStringLiteral("The server %1 refused %2: %3")},
      {QStringLiteral("MSG_SYNC_SUBSCRIBE"), QStringLiteral("The server could not subscribe %1 (its answer: %2).")},
      {QStringLiteral("MSG_SYNC_BUSY"),
       QStringLiteral("The account %1 is being synced by another Tidewell. Please try again in a moment.")},
      {QStringLiteral("MSG_SYNC_STOREFAILED"), QStringLiteral("The articles of %1 could not be stored.")},
      {QStringLiteral("MSG_SYNC_NOACCOUNT"), QStringLiteral("This Tidewell has no account %1 it can sync.")},
      {QStringLiteral("MSG_SYNC_NOCATEGORY"),
       QStringLiteral("The account %1 has no category %2; the server's own pages can add one.")},
      {QStringLiteral("MSG_SYNC_FILEREAD"), QStringLiteral("The file %1 cannot be read: %2")},
      {QStringLiteral("MSG_SYNC_FILEWRITE"), QStringLiteral("The file %1 could not be written: %2")},
      // What a screen reader says of the lists, the tree and the controls
      // that have no caption of their own.
      {QStringLiteral("MSG_ACC_UNREAD"), QStringLiteral("unread")},
      {QStringLiteral("MSG_ACC_READ"), QStringLiteral("read")},
      {QStringLiteral("MSG_ACC_STARRED"), QStringLiteral("starred")},
      {QStringLiteral("MSG_ACC_NOTSTARRED"), QStringLiteral("not starred")},
      {QStringLiteral("MSG_ACC_ENCLOSURE"), QStringLiteral("with enclosure")},
      {QStringLiteral("MSG_ACC_COUNT"), QStringLiteral("%1, %2 unread")},
      {QStringLiteral("MSG_ACC_TREE"), QStringLiteral("Categories and feeds")},
      {QStringLiteral("MSG_ACC_ITEMS"), QStringLiteral("Items")},
      {QStringLiteral("MSG_ACC_PREVIEW"), QStringLiteral("Item text")},
      {QStringLiteral("MSG_ACC_RESULTS"), QStringLiteral("Found items")},
      {QStringLiteral("MSG_ACC_SOURCES"), QStringLiteral("Feed sources")},
      {QStringLiteral("MSG_ACC_SCHEDULED"), QStringLiteral("Scheduled sources")},
      {QStringLiteral("MSG_ACC_TABS"), QStringLiteral("Open feeds")},
      {QStringLiteral("MSG_ACC_MOVEFEEDTITLE"), QStringLiteral("Move Feed")},
      {QStringLiteral("MSG_ACC_MOVEFEED"), QStringLiteral("Move \"%1\" to the category:")},
      // The keyboard shortcuts window.
      {QStringLiteral("CAPTION_FRMSHORTCUTS"), QStringLiteral("Keyboard Shortcuts")},
      {QStringLiteral("MSG_KEY_NONE"), QStringLiteral("no key")},
      {QStringLiteral("MSG_KEY_CONFLICT"),
       QStringLiteral("The key %1 is already the key of \"%2\". Give that command another key first, or choose "
                      "another key.")},
      {QStringLiteral("MSG_KEY_CONFLICTTITLE"), QStringLiteral("Key in Use!")},
      // A search, filter, smart feed or rule whose query is not one: what is
      // wrong and where (%1 the character, counted from 1; %2 the part meant).
      {QStringLiteral("MSG_QRY_QUOTE"), QStringLiteral("The quote at character %1 is never closed.")},
      {QStringLiteral("MSG_QRY_OPEN"), QStringLiteral("The parenthesis at character %1 is never closed.")},
      {QStringLiteral("MSG_QRY_CLOSE"), QStringLiteral("The parenthesis at character %1 closes nothing.")},
      {QStringLiteral("MSG_QRY_AFTER"),
       QStringLiteral("\"%2\" at character %1 needs something to search for after it.")},
      {QStringLiteral("MSG_QRY_BEFORE"),
       QStringLiteral("\"%2\" at character %1 needs something to search for before it.")},
      {QStringLiteral("MSG_QRY_FIELD"),
       QStringLiteral("\"%2\" at character %1 is not a field (title, text, feed, category, author, is, has, label, "
                      "after, before, age). Put it in quotes to search for it as written.")},
      {QStringLiteral("MSG_QRY_CHOICE"), QStringLiteral("\"%2\" at character %1 is not one of: %3.")},
      {QStringLiteral("MSG_QRY_DATE"), QStringLiteral("\"%2\" at character %1 is not a date; write it as 2026-01-31.")},
      {QStringLiteral("MSG_QRY_AGE"),
       QStringLiteral("\"%2\" at character %1 is not an age; write it as <7d or >2w (h, d, w, m, y).")},
      {QStringLiteral("MSG_QRY_DEEP"), QStringLiteral("\"%2\" at character %1 is nested too deeply.")},
      // Smart feeds and rules: the windows' captions, a smart feed's count
      // while its query is typed, a name in use, a rule applied now.
      {QStringLiteral("CAPTION_FRMSMARTFEED"), QStringLiteral("Smart Feed")},
      {QStringLiteral("MSG_SMART_COUNT"), QStringLiteral("%1 unread of %2 items")},
      {QStringLiteral("MSG_SMART_TAKEN"), QStringLiteral("A smart feed named \"%1\" exists already.")},
      {QStringLiteral("CAPTION_FRMRULES"), QStringLiteral("Rules")},
      {QStringLiteral("MSG_RULE_APPLIED"), QStringLiteral("%1 items matched the rule, %2 of them changed.")},
      // The tree's smart feeds and labels, and an item's labels.
      {QStringLiteral("MSG_IDX_SMART"), QStringLiteral("Smart Feeds")},
      {QStringLiteral("MSG_IDX_LABELS"), QStringLiteral("Labels")},
      {QStringLiteral("MSG_SMART_DELETE"),
       QStringLiteral("Delete the smart feed \"%1\"? Its items stay where they are.")},
      {QStringLiteral("CAPTION_FRMLABELS"), QStringLiteral("Labels")},
      {QStringLiteral("MSG_LABELS_PROMPT"), QStringLiteral("&Labels of this item, separated by commas:")},
  };
  return messages;
}

// A key already present is appended again rather than replaced; getMessages() then answers with
// the first slot of that key, while applyToMessages() updates every slot of it.
void clsLanguages::setMessage(const QString& key, const QString& text) { slots_.push_back({key, text, text}); }

// Searches the slots in order, ignoring case, so "msg_wnd_done" finds MSG_WND_DONE; the text gets
// [ProgramName] and [CompanyName] filled in, but not [Website], and its first letter raised. An
// unknown key gives an empty string.
QString clsLanguages::getMessages(const QString& key) const {
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].key.compare(key, Qt::CaseInsensitive) == 0) return upperFirst(replaceTokens(slots_[i].text, false));
  }
  return {};
}

// Works from the English wording a window shows: an exact match, then a message with filled-in
// parts, then the longest English opening, then a split into paragraphs; anything else is returned
// as given. The first exact or filled-in match in slot order ends the search, even when a prefix
// candidate was seen before it.
QString clsLanguages::translate(const QString& english) const {
  if (english.isEmpty()) return english;
  const Slot* prefix = nullptr;
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& slot = slots_[i];
    // An exact match on an untranslated slot returns the given text itself rather than going
    // through getMessages(), so its first letter and tokens stay as the window had them.
    if (slot.english == english) return slot.text == slot.english ? english : getMessages(slot.key);
    // Slots still showing their English wording take no part in the looser matches below, so a
    // filled-in or prefixed text without a translation is not rewritten by them.
    if (slot.text == slot.english) continue;
    if (slot.english.contains(QLatin1String("%1"))) {
      // A message with parts filled in at run time ("... category \"%1\" ..."):
      // the parts are carried over into the translation.
      static const QRegularExpression marker(QStringLiteral("%[1-9]"));
      // Example: "Application failed to locate %1 in Database!" splits into "Application failed to
      // locate " and " in Database!", each then escaped so that characters such as "!" or "(" are
      // taken literally.
      QStringList pieces = slot.english.split(marker);
      for (QString& piece : pieces) piece = QRegularExpression::escape(piece);
      // Joined, the pieces give "Application failed to locate (.*) in Database!", one capturing
      // group for each marker.
      const QString pattern = pieces.join(QStringLiteral("(.*)"));
      // The anchored pattern must cover the whole given text, so "Application failed to locate
      // News in Database!" matches with "News" captured while a text with words added after
      // "Database!" does not; DotMatchesEverythingOption lets a part span line breaks.
      const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern),
                                     QRegularExpression::DotMatchesEverythingOption);
      const QRegularExpressionMatch match = whole.match(english);
      // A slot with markers whose pattern does not match is skipped here, so it is never taken as
      // an opening prefix below.
      if (!match.hasMatch()) continue;
      // The translation comes through getMessages(), so its tokens are filled and its first letter
      // raised before the captured parts go in.
      QString text = getMessages(slot.key);
      // The n-th captured part, counted from the left of the English wording, replaces "%n" in the
      // translation, so a translation may put the parts anywhere in its sentence.
      for (int part = 1; part <= match.lastCapturedIndex(); ++part) {
        text.replace(QLatin1Char('%') + QString::number(part), match.captured(part));
      }
      return text;
    }
    const bool opens = slot.english.size() >= 6 &&
                       (slot.english.endsWith(QLatin1Char(' ')) || slot.english.endsWith(QLatin1Char(':'))) &&
                       english.startsWith(slot.english);
    // The longest candidate wins; on equal length the earlier slot stays, since only a strictly
    // longer wording replaces it. "Error on Line " (14 characters) beats a six-character
    // candidate.
    if (opens && (prefix == nullptr || slot.english.size() > prefix->english.size())) prefix = &slot;
  }
  if (prefix != nullptr) return getMessages(prefix->key) + english.mid(prefix->english.size());
  // A text of paragraphs ("... try again ...", a blank line, the reason):
  // each is looked up by itself.
  const QString paragraphBreak = QStringLiteral("\r\n\r\n");
  if (english.contains(paragraphBreak)) {
    QStringList paragraphs = english.split(paragraphBreak);
    // Each paragraph goes through translate() again; none holds the break any more, so the
    // recursion goes only one level deep, and empty paragraphs come back at once as they are.
    for (QString& paragraph : paragraphs) paragraph = translate(paragraph);
    return paragraphs.join(paragraphBreak);
  }
  return english;
}

// Token names match in any case, "[programname]" included; [Website] is filled only when website
// is true, which getCaption() asks for and getMessages() does not.
QString clsLanguages::replaceTokens(QString text, bool website) const {
  text.replace(QStringLiteral("[ProgramName]"), identity_.programName, Qt::CaseInsensitive);
  text.replace(QStringLiteral("[CompanyName]"), identity_.companyName, Qt::CaseInsensitive);
  if (website) text.replace(QStringLiteral("[Website]"), identity_.website, Qt::CaseInsensitive);
  return text;
}

QString clsLanguages::localizationFile() const { return paths_.localization(); }

bool clsLanguages::LangFileExists() const { return util::FileExists(localizationFile()); }

// Removes a single trailing "/" or "\": "C:\App\" becomes "C:\App", a path ending in two
// separators keeps one, and an empty path comes back unchanged.
QString clsLanguages::LangTrimPath(const QString& path) {
  if (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/'))) return path.left(path.size() - 1);
  return path;
}

// Accepts a downloaded localization text only when it fits kMaxFileBytes in UTF-8, has at least
// one group, and each group has a name, a TRANSLATION_ITEMS block and only well-formed lines with
// known keys. "<MSG_WND_DONE>Fertig!</MSG_WND_DONE>" passes; "<MSG_WND_DONE>Fertig!</MSG_DONE>",
// or a key that neither defaultMessages() nor the current file knows, fails.
bool clsLanguages::isValidUpdate(const QString& text) const {
  // The limit is counted in UTF-8 bytes, so a character outside ASCII counts two to four.
  if (text.toUtf8().size() > kMaxFileBytes) return false;
  QSet<QString> known;
  // Keys are kept and compared in upper case, so a file writing msg_wnd_done matches MSG_WND_DONE.
  for (const auto& [key, english] : defaultMessages()) known.insert(key.toUpper());
  // One entry per line: optional blanks, an opening tag, the text, a closing tag, optional blanks;
  // the trailing \s* also takes the carriage return left when CR LF lines are split on LF.
  static const QRegularExpression entry(QStringLiteral("^\\s*<([A-Za-z0-9_]+)>(.*)</([A-Za-z0-9_]+)>\\s*$"));
  const auto keysOf = [](const QString& items, QSet<QString>* into) {
    for (const QString& line : items.split(QLatin1Char('\n'))) {
      if (line.trimmed().isEmpty()) continue;
      const QRegularExpressionMatch match = entry.match(line);
      // A line that is not one entry, or whose two tags differ by more than case, makes the block
      // fail at once; keys collected from earlier lines stay in the set.
      if (!match.hasMatch() || match.captured(1).compare(match.captured(3), Qt::CaseInsensitive) != 0) return false;
      if (into) into->insert(match.captured(1).toUpper());
    }
    return true;
  };
  const QString current = readLocalization(localizationFile());
  // The current file's keys count as known too, so an update may carry captions the file already
  // names; failures in the current file are ignored here, and keys read before a bad line still
  // count.
  for (const Group& group : languageGroups(current)) {
    (void)keysOf(between(current, kItemsOpen, kItemsClose, group.begin, group.end), &known);
  }
  const QList<Group> groups = languageGroups(text);
  // A text without a single LANGUAGE_GROUP is refused.
  if (groups.isEmpty()) return false;
  for (const Group& group : groups) {
    const QString items = between(text, kItemsOpen, kItemsClose, group.begin, group.end);
    QSet<QString> keys;
    // items is null only when the group has no TRANSLATION_ITEMS opening tag; a block without its
    // close still counts and runs to the group's end.
    if (group.name.isEmpty() || items.isNull() || !keysOf(items, &keys)) return false;
    // One unknown key refuses the whole text, whatever the other groups hold.
    for (const QString& key : std::as_const(keys)) {
      if (!known.contains(key)) return false;
    }
  }
  return true;
}

// Takes the first group whose name equals language, ignoring case and surrounding blanks, and
// returns its entry lines; a missing group gives an empty list, and a second group of the same
// name is not read.
QStringList clsLanguages::readTranslationLines(const QString& text, const QString& language) const {
  for (const Group& group : languageGroups(text)) {
    if (group.name.toUpper() != language.trimmed().toUpper()) continue;
    const QString items = between(text, kItemsOpen, kItemsClose, group.begin, group.end);
    // CR LF as written on Windows; a file saved by a Linux editor has LF only.
    QStringList lines = items.split(QLatin1Char('\n'));
    for (QString& line : lines) {
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
    // Lines left empty once their CR is cut are dropped; lines of only spaces stay and are passed
    // over by getCaption(), which finds no tag in them.
    lines.removeAll(QString());
    return lines;
  }
  return {};
}

// Falls back to kDefaultLanguage when the asked language has no group or no lines, then reads the
// locale of whichever group was loaded.
void clsLanguages::loadTranslationLines(const QString& language) {
  const QString text = readLocalization(localizationFile());
  lines_ = readTranslationLines(text, language);
  QString loaded = language;
  // If the default group is missing too, lines_ stays empty and applyToMessages() leaves every
  // slot's text as it was.
  if (lines_.isEmpty()) {
    lines_ = readTranslationLines(text, kDefaultLanguage);
    loaded = kDefaultLanguage;
  }
  // The group's xml:lang names the locale its dates and Qt's own texts follow.
  localeName_ = QStringLiteral("en");
  for (const Group& group : languageGroups(text)) {
    if (group.name.toUpper() != loaded.trimmed().toUpper()) continue;
    // The head is the group's opening tag up to its first ">": "<LANGUAGE_GROUP
    // xml:lang=\"de-DE\"" gives the locale "de-DE", while a group without the attribute, or with
    // its quote left open, keeps "en".
    const QString head = text.mid(group.begin, text.indexOf(QLatin1Char('>'), group.begin) - group.begin);
    static const QString attribute = QStringLiteral("xml:lang=\"");
    const qsizetype at = head.indexOf(attribute, 0, Qt::CaseInsensitive);
    if (at >= 0) {
      const qsizetype end = head.indexOf(QLatin1Char('"'), at + attribute.size());
      if (end > at) localeName_ = head.mid(at + attribute.size(), end - at - attribute.size()).trimmed();
    }
    break;
  }
}

// Copies each slot's caption from lines_ into its text while the English wording stays; a key the
// loaded group lacks keeps the text the slot already had, from the defaults or an earlier load.
void clsLanguages::applyToMessages() {
  for (size_t i = 0; i < slots_.size(); ++i) {
    const QString text = getCaption(slots_[i].key);
    if (!text.isEmpty()) slots_[i].text = text;
  }
}

// The order matters: applyToMessages() reads lines_, so the new language's lines must be in place
// first.
void clsLanguages::loadLanguage(const QString& language) {
  loadTranslationLines(language);
  applyToMessages();
}

// Returns the first line of lines_ whose tag equals key, ignoring case, with all three tokens
// filled and the first letter raised; an empty string when no line has it.
QString clsLanguages::getCaption(const QString& key) const {
  for (const QString& line : lines_) {
    // Only the first tag of a line is examined: in "<MSG_WND_DONE>fertig!</MSG_WND_DONE>" the tag
    // is MSG_WND_DONE and the text "fertig!", returned as "Fertig!".
    const qsizetype open = line.indexOf(QLatin1Char('<'));
    if (open < 0) continue;
    const qsizetype close = line.indexOf(QLatin1Char('>'), open + 1);
    if (close < 0) continue;
    // The tag is everything between "<" and ">", so a tag carrying an attribute, such as "<KEY
    // a=1>", does not equal KEY.
    const QString tag = line.mid(open + 1, close - open - 1);
    if (tag.toUpper() != key.toUpper()) continue;
    // The closing tag is built from the tag as written and searched after the opening one,
    // ignoring case, so "<Key>x</KEY>" still counts as an entry.
    const qsizetype end = line.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), close + 1, Qt::CaseInsensitive);
    if (end < 0) continue;  // no closing tag on the line: not an entry
    QString text = replaceTokens(line.mid(close + 1, end - close - 1), true);
    return upperFirst(text);
  }
  return {};
}

// Names of the groups in file order, groups without a name skipped and two groups of one name both
// listed; without the file the list is empty and nothing is read.
QStringList clsLanguages::ListLanguages() const {
  QStringList names;
  if (!LangFileExists()) return names;
  for (const Group& group : languageGroups(readLocalization(localizationFile()))) {
    if (!group.name.isEmpty()) names.append(group.name);
  }
  return names;
}

// Window and control names are joined as given: ("frmMain", "cmdOK") gives "frmMain_cmdOK";
// getCaption() compares keys in upper case, so the case of the parts does not matter there.
QString clsLanguages::controlKey(const QString& window, const QString& control) {
  return window + QLatin1Char('_') + control;
}

// Tabs count from 1: ("frmMain", "tabs", 1) gives "frmMain_tabs_TABS1".
QString clsLanguages::tabKey(const QString& window, const QString& control, int tabFromOne) {
  return controlKey(window, control) + QStringLiteral("_TABS") + QString::number(tabFromOne);
}

// Columns count from 1: ("frmMain", "lst", 2) gives "frmMain_lst_COL2".
QString clsLanguages::columnKey(const QString& window, const QString& control, int columnFromOne) {
  return controlKey(window, control) + QStringLiteral("_COL") + QString::number(columnFromOne);
}

// The index follows the control name with no separator: ("frmMain", "opt", 3) gives
// "frmMain_opt3".
QString clsLanguages::arrayKey(const QString& window, const QString& control, int index) {
  return controlKey(window, control) + QString::number(index);
}

// Upper-cased whole: "frmMain" gives "FRMMAIN_CAPTION".
QString clsLanguages::windowCaptionKey(const QString& window) { return window.toUpper() + QStringLiteral("_CAPTION"); }

// "frmAddFeed" gives "CAPTION_FRMADDFEED", a key of defaultMessages(), so such a caption also has
// a slot with an English wording.
QString clsLanguages::captionMessageKey(const QString& window) { return QStringLiteral("CAPTION_") + window.toUpper(); }

namespace {

// One LANGUAGE_GROUP block, from its opening tag to its closing one.
QString englishGroupBlock(const QList<QPair<QString, QString>>& entries) {
  // Matches a whole run of CR and LF characters, so "Line one\r\n\r\nLine two" becomes "Line one
  // Line two" with a single space.
  static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
  const QString crlf = QStringLiteral("\r\n");
  QString out;
  // The group carries xml:lang="en", which loadTranslationLines() reads as the locale, and the
  // name English; the block starts unindented and ends without a line break, and its callers put
  // it in place.
  out += QStringLiteral("<LANGUAGE_GROUP xml:lang=\"en\">") + crlf;
  out += QStringLiteral("    <LANGUAGE_NAME>English</LANGUAGE_NAME>") + crlf;
  out += QStringLiteral("    <DESCRIPTION>The captions and messages of [ProgramName] in English.</DESCRIPTION>") + crlf;
  out += QStringLiteral("    <TRANSLATION_ITEMS>") + crlf;
  for (const auto& [key, text] : entries) {
    // An entry is one line: a caption that spans lines keeps its words on one.
    QString flat = text;
    flat.replace(lineBreaks, QStringLiteral(" "));
    // The two-argument arg() fills %1 and %2 in one pass, so a "%1" inside a caption's text is
    // written as it stands instead of being replaced by the key.
    out += QStringLiteral("      <%1>%2</%1>").arg(key, flat) + crlf;
  }
  out += QStringLiteral("    </TRANSLATION_ITEMS>") + crlf;
  // Indented by two spaces to line up with the "  " that englishGroupText() puts before the
  // opening tag.
  out += QStringLiteral("  </LANGUAGE_GROUP>");
  return out;
}

// The (key, text) entries of a translation block, in file order.
QList<QPair<QString, QString>> blockEntries(const QString& items) {
  // Only lines holding an opening tag, text and the same closing tag, matched in exact case by the
  // back-reference, become entries; other lines are dropped. "
  // <FRMMAIN_CAPTION>Feeds</FRMMAIN_CAPTION>\r" gives ("FRMMAIN_CAPTION", "Feeds").
  static const QRegularExpression entry(QStringLiteral("<([^<>/\\s]+)>(.*)</\\1>"));
  QList<QPair<QString, QString>> entries;
  for (const QString& line : items.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch match = entry.match(line);
    if (match.hasMatch()) entries.append({match.captured(1), match.captured(2)});
  }
  return entries;
}

}  // namespace

// Builds a whole new file around the English group: XML declaration, root element, file
// information with version 1.0 and the group indented by two spaces, each line ending in CR LF.
QString clsLanguages::englishGroupText(const QList<QPair<QString, QString>>& entries) {
  const QString crlf = QStringLiteral("\r\n");
  QString out;
  out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + crlf;
  out += QStringLiteral("<XML_DIZ_INFO>") + crlf;
  out += QStringLiteral("  <LOCALIZATION_FILE_INFO>") + crlf;
  out += QStringLiteral("    <LOCALIZATION_FILE_VERSION>1.0</LOCALIZATION_FILE_VERSION>") + crlf;
  out += QStringLiteral("  </LOCALIZATION_FILE_INFO>") + crlf;
  out += QStringLiteral("  ") + englishGroupBlock(entries) + crlf;
  out += QStringLiteral("</XML_DIZ_INFO>") + crlf;
  return out;
}

// Returns existing with its English groups folded into one, or with a new English file appended
// when it has none.
QString clsLanguages::withEnglishGroup(const QString& existing, const QList<QPair<QString, QString>>& entries) {
  QList<Group> english;
  for (const Group& group : languageGroups(existing)) {
    if (group.name.compare(kDefaultLanguage, Qt::CaseInsensitive) == 0) english.append(group);
  }
  // When existing is empty, as with no file yet, the result is exactly englishGroupText(entries).
  if (english.isEmpty()) return existing + englishGroupText(entries);
  // The new captions replace the old ones; entries of windows that were not
  // loaded this time keep theirs. Every English group the file had (an older
  // build added one per press) is folded into the first.
  QList<QPair<QString, QString>> merged = entries;
  QStringList keys;
  // Keys are compared in upper case: the new entries come first, then each old entry whose key has
  // not appeared yet, group by group. An old group with A=old and B=b and new entries A=new and
  // C=c give A=new, C=c, B=b.
  for (const auto& entry : entries) keys << entry.first.toUpper();
  for (const Group& group : english) {
    for (const auto& entry : blockEntries(between(existing, kItemsOpen, kItemsClose, group.begin, group.end))) {
      // A key found in an earlier English group shadows the same key in later ones, so among the
      // old texts the first group's wins.
      if (keys.contains(entry.first.toUpper())) continue;
      keys << entry.first.toUpper();
      merged.append(entry);
    }
  }
  QString text = existing;
  // Groups are rewritten from the last to the first, so each change lies behind the groups still
  // to be handled and their begin and end stay valid.
  for (qsizetype i = english.size() - 1; i >= 0; --i) {
    const Group& group = english[i];
    qsizetype end = group.end;
    // end stops before the closing tag; adding it when present makes the replaced or removed span
    // end just after "</LANGUAGE_GROUP>", while an unclosed group's span runs to the next group or
    // the text's end.
    if (QStringView(text).mid(end).startsWith(kGroupClose, Qt::CaseInsensitive)) end += kGroupClose.size();
    // The first English group is replaced in place, keeping what stood before its opening tag,
    // such as indentation; each later one is removed, leaving the line breaks around it.
    if (i == 0) {
      text.replace(group.begin, end - group.begin, englishGroupBlock(merged));
    } else {
      text.remove(group.begin, end - group.begin);
    }
  }
  return text;
}

bool clsLanguages::writeEnglishGroup(const QList<QPair<QString, QString>>& entries) const {
  const QString target = paths_.localizationTarget();
  // The application folder's file is the one the program reads first; when
  // only the shipped copy exists, the new file starts from its content.
  QString existing;
  // With neither file present existing stays empty, and the target receives a new file holding
  // only the English group.
  if (util::FileExists(target)) {
    existing = readLocalization(target);
  } else if (util::FileExists(paths_.localization())) {
    existing = readLocalization(paths_.localization());
  }

  // Unbuffered, so a short write (full disk) shows in write()'s count: a
  // failed flush inside commit() would not stop the rename of a truncated file.
  QSaveFile file(target);
  // QSaveFile writes to a temporary file and replaces the target only on commit(); returning here,
  // or never reaching commit(), leaves the old file as it was, since an uncommitted QSaveFile
  // discards its temporary file when destroyed.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  // The text is written as UTF-8 without a byte order mark, the encoding readLocalization() tries
  // first.
  const QByteArray bytes = withEnglishGroup(existing, entries).toUtf8();
  // The && stops at a short write, so commit() is not reached and the target is not replaced; true
  // means the whole text was written and renamed into place.
  return file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace tidewell
