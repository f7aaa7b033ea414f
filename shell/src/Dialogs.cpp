/*
 * Builds the shell's preferences, information and about dialogs, sets up the create and open file
 * dialogs, and supplies the help and modal-run machinery they use. The first three are built on
 * the stack, centred over the main frame and run through RunModal, which hands at most one queued
 * driver to the dialog before its event loop starts. For F1, an application-wide event filter
 * posts a registered event to the dialog holding the key's receiver, and HelpDialog answers it by
 * showing its topic. The driver queue, the event number and the filter are shared through
 * function-local statics. Preferences reach the settings only after OK.
 */
#include "shell/Dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <deque>

#include "display/Format.h"
#include "platform/MessageBox.h"
#include "platform/PathText.h"
#include "platform/TextFormat.h"
#include "platform/qt/Cp1252Text.h"
#include "platform/qt/FocusReturn.h"
#include "resources/HelpContexts.h"
#include "resources/StringIds.h"
#include "resources/Version.h"
#include "shell/Application.h"
#include "shell/CatalogueWindow.h"
#include "shell/Database.h"
#include "shell/FileListDialog.h"
#include "shell/Frame.h"
#include "shell/Help.h"
#include "shell/Icons.h"
#include "shell/OpenCatalogue.h"
#include "shell/Settings.h"
#include "shell/Texts.h"
#include "shell/Workspace.h"
#include "store/Catalogue.h"

namespace shell {

namespace {

// A first-in, first-out queue: drivers are handed out in the order they were added, one to each
// dialog run. Being a local static, it exists from its first use, whichever function touches it
// first.
std::deque<std::function<void(QDialog*)>>& Drivers() {
    static std::deque<std::function<void(QDialog*)>> drivers;
    return drivers;
}

// 0 means that no number has been registered yet. Qt's -1 for "none left" is stored here as well,
// so a failed registration is not tried again.
int& HelpHookType() {
    static int type = 0;
    return type;
}

// F1 in a dialog becomes HelpHookEvent for that dialog.
class DialogHelpHook : public QObject {
  public:
    using QObject::QObject;

  protected:
    // The filter sits on the application, so it sees events before their receivers do. Qt delivers
    // a key press to the native window object first; that is no QWidget, so it passes here, and
    // the press is caught when it comes to the widget. F1 in a window that is not a dialog also
    // passes on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        QDialog* dialog = widget ? qobject_cast<QDialog*>(widget->window()) : nullptr;
        if (!dialog) {
            return false;
        }
        // Posted, not sent, so the help starts from the event loop after this key press is
        // finished with. Qt owns the posted event and drops it if the dialog is destroyed first.
        QCoreApplication::postEvent(dialog, new QEvent(HelpHookEvent()));
        // The key press ends here; otherwise it would go on to the widget and its parents as well.
        return true;
    }
};

// The hook is a child of the application, which may delete it first. The QPointer then becomes
// null, so RemoveDialogHelpHook does not delete it a second time.
QPointer<DialogHelpHook>& Hook() {
    static QPointer<DialogHelpHook> hook;
    return hook;
}

}  // namespace

// The size must be settled before the position is worked out, so the layout has to be complete
// when this is called. A 400 x 300 dialog over a frame of 1000 x 800 at (100, 100) goes to (400,
// 350). With no frame the dialog keeps its own position up to the last step.
void CenterOverFrame(QWidget* dialog) {
    QWidget* frame = App().frame;
    dialog->adjustSize();
    QRect r = dialog->frameGeometry();
    if (frame) {
        r.moveCenter(frame->frameGeometry().center());
    }
    dialog->move(r.topLeft());
    // Wholly on the frame's screen, shrunk if it is larger.
    KeepOnScreen(dialog, frame);
}

// Each driver serves one dialog. To drive a dialog that opens a second one, queue two drivers, in
// the order in which the dialogs will open.
void OnNextDialog(std::function<void(QDialog*)> drive) {
    Drivers().push_back(std::move(drive));
}

// A driver already handed to a dialog no longer counts, even if its timer has yet to fire.
bool HasPendingDialogDrivers() {
    return !Drivers().empty();
}

// Drops only the drivers still waiting; one already scheduled by RunPendingDialogDriver still
// runs.
void ClearDialogDrivers() {
    Drivers().clear();
}

// Must be called before the dialog's event loop starts, since the zero timer fires only once
// events are processed. With an empty queue it does nothing.
void RunPendingDialogDriver(QDialog* dialog) {
    if (!Drivers().empty()) {
        // Taken off the queue now and not when it runs, so a further dialog gets the next driver
        // and never this one again.
        auto drive = std::move(Drivers().front());
        Drivers().pop_front();
        // The dialog is the timer's context object: if it is destroyed before the timer fires, the
        // driver is not called with a dangling pointer.
        QTimer::singleShot(0, dialog, [dialog, drive] { drive(dialog); });
    }
}

// exec() blocks until the dialog closes, so the driver has to be scheduled before it. The focus
// object is made before the dialog opens and destroyed after exec() has returned.
int RunModal(QDialog* dialog) {
    const platform::qt::FocusReturn focus;
    RunPendingDialogDriver(dialog);
    return dialog->exec();
}

// The first call registers a number with Qt and later calls return the same one, so the filter
// that posts the event and the dialog that receives it agree.
QEvent::Type HelpHookEvent() {
    if (HelpHookType() == 0) {
        HelpHookType() = QEvent::registerEventType();
    }
    return static_cast<QEvent::Type>(HelpHookType());
}

// Needs a living QApplication. Further calls keep the hook that is there and return true.
bool InstallDialogHelpHook() {
    // QEvent::None is 0; the second test catches the -1 that Qt returns when its range of user
    // events is used up.
    if (HelpHookEvent() == QEvent::None || HelpHookType() < 0) {
        return false;
    }
    if (!Hook()) {
        Hook() = new DialogHelpHook(qApp);
        qApp->installEventFilter(Hook());
    }
    return true;
}

// Deleting the hook clears the QPointer, so a second call does nothing and a later install makes a
// new hook.
void RemoveDialogHelpHook() {
    if (Hook()) {
        qApp->removeEventFilter(Hook());
        delete Hook();
    }
}

HelpDialog::HelpDialog(QWidget* parent, int helpContext)
    : QDialog(parent), helpContext_(helpContext) {}

// Reached both from F1, through event(), and from a Help button connected to it. A context of 0
// means that the dialog has no topic.
void HelpDialog::showHelp() {
    if (helpContext_ != 0) {
        ShowHelpContext(helpContext_);
    }
}

// Only the hook's event is handled here; everything else must go on to QDialog, or the dialog
// would stop working. A plain QDialog ignores the hook's event, so F1 shows nothing there.
bool HelpDialog::event(QEvent* event) {
    if (event->type() == HelpHookEvent()) {
        showHelp();
        return true;
    }
    return QDialog::event(event);
}

// Preferences ----------------------------------------------------------------

int RunPreferencesDialog(QWidget* owner) {
    HelpDialog dialog(owner, resources::kHelpPreferencesDialog);
    dialog.setObjectName(QStringLiteral("Preferences"));
    dialog.setWindowTitle(Text(resources::kTextPreferencesTitle));
    // A reference to the live settings: the controls are filled from it, and it is not changed
    // until the dialog has been accepted.
    Preferences& prefs = AppSettings().prefs;

    // Any value other than 0 shows as ticked, but is stored back as 1.
    auto check = [&](const char* name, const QString& text, int value) {
        auto* box = new QCheckBox(text, &dialog);
        box->setObjectName(QLatin1String(name));
        box->setChecked(value != 0);
        return box;
    };
    // Two radio buttons for one setting: 0 selects the first, any other value the second. The
    // order of the arguments therefore fixes the meaning of the stored number, and the code after
    // OK must read it back the same way. The button group keeps exactly one of the two checked.
    auto pair = [&](const char* first, const QString& firstText, const char* second,
                    const QString& secondText, int value, QGroupBox* group) {
        auto* a = new QRadioButton(firstText, group);
        a->setObjectName(QLatin1String(first));
        auto* b = new QRadioButton(secondText, group);
        b->setObjectName(QLatin1String(second));
        auto* buttons = new QButtonGroup(group);
        buttons->addButton(a);
        buttons->addButton(b);
        (value == 0 ? a : b)->setChecked(true);
        return std::pair{a, b};
    };

    auto* articleBox = new QGroupBox(Text(resources::kTextArticleWindowGroup), &dialog);
    auto* viewLocations =
        check("viewLocationsCheck", Text(resources::kTextViewLocations), prefs.defViewLocation);
    auto* viewKeywords =
        check("viewKeywordsCheck", Text(resources::kTextViewKeywords), prefs.defViewKeywords);
    auto* viewDescriptions = check("viewDescriptionsCheck", Text(resources::kTextViewDescriptions),
                                   prefs.defViewDescription);
    auto* maxArticle =
        check("maxArticleCheck", Text(resources::kTextMaximizeArticleOnOpen), prefs.maxArticleWin);
    {
        auto* l = new QVBoxLayout(articleBox);
        for (QWidget* w :
             {static_cast<QWidget*>(viewLocations), static_cast<QWidget*>(viewKeywords),
              static_cast<QWidget*>(viewDescriptions), static_cast<QWidget*>(maxArticle)}) {
            l->addWidget(w);
        }
    }
    auto* keywordBox = new QGroupBox(Text(resources::kTextKeywordWindowGroup), &dialog);
    auto [byKeyword, keywordByUsage] =
        pair("byKeywordRadio", Text(resources::kTextByKeyword), "keywordByUsageRadio",
             Text(resources::kTextKeywordByUsage), prefs.defKeywordSortType, keywordBox);
    auto* minKeyword =
        check("minKeywordCheck", Text(resources::kTextMinimizeKeywordOnOpen), prefs.minKeywordWin);
    {
        auto* l = new QVBoxLayout(keywordBox);
        l->addWidget(byKeyword);
        l->addWidget(keywordByUsage);
        l->addWidget(minKeyword);
    }
    auto* locationBox = new QGroupBox(Text(resources::kTextLocationWindowGroup), &dialog);
    auto [byName, locationByUsage] =
        pair("byNameRadio", Text(resources::kTextByName), "locationByUsageRadio",
             Text(resources::kTextLocationByUsage), prefs.defLocationSortType, locationBox);
    auto* minLocation = check("minLocationCheck", Text(resources::kTextMinimizeLocationOnOpen),
                              prefs.minLocationWin);
    {
        auto* l = new QVBoxLayout(locationBox);
        l->addWidget(byName);
        l->addWidget(locationByUsage);
        l->addWidget(minLocation);
    }
    auto* generalBox = new QGroupBox(Text(resources::kTextGeneralGroup), &dialog);
    // Stored as 0 for cascade and 1 for tile, which is how OpenDatabase reads windowPlacement when
    // it arranges new windows.
    auto [cascade, tile] = pair("cascadeRadio", Text(resources::kTextCascade), "tileRadio",
                                Text(resources::kTextTile), prefs.windowPlacement, generalBox);
    auto* maxMain =
        check("maxMainCheck", Text(resources::kTextMaximizeMainOnOpen), prefs.maxMainWin);
    auto* remember =
        check("rememberCheck", Text(resources::kTextRememberSettings), prefs.rememberWinPos);
    auto* dailyBackup =
        check("dailyBackupCheck", Text(resources::kTextDailyBackup), prefs.dailyBackup);
    {
        auto* l = new QVBoxLayout(generalBox);
        l->addWidget(cascade);
        l->addWidget(tile);
        l->addWidget(maxMain);
        l->addWidget(remember);
        l->addWidget(dailyBackup);
    }
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("helpButton"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Shows the same topic as F1 and leaves the dialog open.
    QObject::connect(help, &QPushButton::clicked, &dialog, &HelpDialog::showHelp);

    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(articleBox, 0, 0);
    grid->addWidget(generalBox, 0, 1);
    grid->addWidget(keywordBox, 1, 0);
    grid->addWidget(locationBox, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    // Only now are all the controls in the layout, so the size taken for centring is the final
    // one.
    CenterOverFrame(&dialog);

    // Cancel, Escape and closing the window all end here, with the settings and the file
    // untouched.
    if (RunModal(&dialog) != QDialog::Accepted) {
        return 0;
    }
    prefs.defViewLocation = viewLocations->isChecked() ? 1 : 0;
    prefs.defViewKeywords = viewKeywords->isChecked() ? 1 : 0;
    prefs.defViewDescription = viewDescriptions->isChecked() ? 1 : 0;
    prefs.maxArticleWin = maxArticle->isChecked() ? 1 : 0;
    prefs.minKeywordWin = minKeyword->isChecked() ? 1 : 0;
    prefs.minLocationWin = minLocation->isChecked() ? 1 : 0;
    prefs.maxMainWin = maxMain->isChecked() ? 1 : 0;
    prefs.rememberWinPos = remember->isChecked() ? 1 : 0;
    prefs.dailyBackup = dailyBackup->isChecked() ? 1 : 0;
    // The reverse of pair(): one button of each pair is always checked, so testing the first is
    // enough. With "by usage" selected, byKeyword is off and 1 is stored.
    prefs.defKeywordSortType = byKeyword->isChecked() ? 0 : 1;
    prefs.defLocationSortType = byName->isChecked() ? 0 : 1;
    prefs.windowPlacement = cascade->isChecked() ? 0 : 1;
    WritePreferences(AppSettings());
    return 1;
}

// Get Information --------------------------------------------------------------

int RunGetInfoDialog(QWidget* owner, const OpenCatalogue& catalogue) {
    QDialog dialog(owner);  // no help topic: F1 does nothing here
    dialog.setObjectName(QStringLiteral("GetInfo"));
    dialog.setWindowTitle(Text(resources::kTextGetInfoTitle));
    std::uint32_t counts[3] = {0, 0, 0};
    // The order of the kinds sets the order of counts, which the labels, object names and values
    // below must follow.
    const store::RecordKind kinds[3] = {store::RecordKind::Article, store::RecordKind::Keyword,
                                        store::RecordKind::Location};
    for (int i = 0; i < 3; ++i) {
        const std::int32_t n = catalogue.files().recordCount(kinds[i]).value;
        // A negative result shows as 0; cast directly, -1 would come out as 4294967295.
        counts[i] = n > 0 ? static_cast<std::uint32_t>(n) : 0;
    }
    auto* grid = new QGridLayout(&dialog);
    // The three arrays run in parallel, one entry for each row: row 0 is the file, rows 1 to 3 are
    // the counts. A new row needs an entry in all three, a higher loop limit and a lower place for
    // the OK button.
    const resources::StringId labels[] = {
        resources::kTextDatabaseFileLabel, resources::kTextArticleCountLabel,
        resources::kTextKeywordCountLabel, resources::kTextLocationCountLabel};
    const char* names[] = {"databaseFileValue", "articleCountValue", "keywordCountValue",
                           "locationCountValue"};
    const QString values[] = {platform::qt::FromPath(catalogue.path()),
                              platform::qt::FromAnsi(display::FormatCount(counts[0])),
                              platform::qt::FromAnsi(display::FormatCount(counts[1])),
                              platform::qt::FromAnsi(display::FormatCount(counts[2]))};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(Text(labels[i]), &dialog), i, 0);
        auto* value = new QLabel(values[i], &dialog);
        value->setObjectName(QLatin1String(names[i]));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Lets the user select and copy a value, such as the path.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, i, 1);
    }
    auto* ok = new QPushButton(Text(resources::kTextOk), &dialog);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    grid->addWidget(ok, 4, 0, 1, 2, Qt::AlignHCenter);
    CenterOverFrame(&dialog);
    return RunModal(&dialog);
}

// About ------------------------------------------------------------------------

int RunAboutDialog(QWidget* owner) {
    const std::string format = platform::LoadText(resources::kVersionFormat);
    // There is no Help button here, so F1 is the only way from this dialog to its topic.
    HelpDialog dialog(owner, resources::kHelpAboutDialog);
    dialog.setObjectName(QStringLiteral("About"));
    dialog.setWindowTitle(Text(resources::kTextAboutTitle));
    auto* layout = new QVBoxLayout(&dialog);
    auto* icon = new QLabel(&dialog);
    icon->setObjectName(QStringLiteral("iconLabel"));
    icon->setPixmap(ShellIcon(IconName::Tabrix).pixmap(32, 32));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);
    // Each call adds its label below the previous one, so the order of the calls is the order on
    // screen.
    auto centred = [&](const QString& text, const char* name) {
        auto* label = new QLabel(text, &dialog);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
        return label;
    };
    centred(Text(resources::kTextAboutName), "nameLabel");
    centred(Text(resources::kTextAboutSubtitle), "subtitleLabel");
    // The version text is put into the format loaded above before the result is converted for
    // display.
    centred(platform::qt::FromAnsi(platform::FormatText(format, {resources::kVersionText})),
            "versionLabel");
    centred(Text(resources::kTextCopyrightNotice), "noticeLabel");
    centred(Text(resources::kTextHandlerNotice), "handlerNoticeLabel");
    auto* okButton = new QPushButton(Text(resources::kTextOk), &dialog);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    QObject::connect(okButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(okButton, 0, Qt::AlignHCenter);
    CenterOverFrame(&dialog);
    return RunModal(&dialog);
}

// The program's own Create Database and Open Database dialogs --------------------

namespace {

// Creating a catalogue replaces a file of that name; the common Save dialog
// asks before it overwrites, and so does this one.
bool ConfirmReplace(const std::string& path) {
    platform::MessageBoxRequest request;
    request.owner = platform::Owner::ActiveWindow;
    request.caption = App().programName;
    request.text =
        platform::FormatTextId(resources::kTextReplaceQuestion, {platform::PathForText(path)});
    request.icon = platform::Icon::Exclamation;
    request.buttons = platform::Buttons::YesNo;
    request.defaultButton = 1;  // No
    // Anything but Yes counts as a refusal, including a box closed without an answer.
    return platform::Messages().show(request) == platform::Answer::Yes;
}

// One dialog for both tasks; create picks the texts, the object names, the help topic and how a
// typed name is completed. readOnly may be null, and then there is no check box. When it is given,
// it must hold a value on entry, because that value sets the box.
bool RunFilesDialog(QWidget* owner, bool create, std::string* path, bool* readOnly) {
    FileListDialogSetup setup;
    setup.objectName = create ? QStringLiteral("CreateFiles") : QStringLiteral("OpenFiles");
    setup.title = create ? Text(resources::kTextCreateDatabaseTitle)
                         : Text(resources::kTextOpenDatabaseTitle);
    setup.helpContext =
        create ? resources::kHelpCreateDatabaseDialog : resources::kHelpOpenDatabaseDialog;
    setup.acceptText =
        create ? Text(resources::kTextCreateButton) : Text(resources::kTextOpenButton);
    setup.acceptName = create ? QStringLiteral("createButton") : QStringLiteral("openButton");
    setup.patternId = resources::kCatalogueFilePattern;
    if (create)
        setup.defaultNameId = resources::kDefaultBaseName;
    // Returns the full path for a typed name, or an empty string when the user declines to replace
    // a file. create is captured by value because the function is kept in the setup and called
    // later. Neither the directory nor the name may be empty, since a character of each is read.
    setup.choose = [create](const std::string& directory, const QString& name) {
        // The name as typed, in the current directory; a path typed in full
        // stands as it is.
        std::string chosen = platform::qt::ToPath(name);
        if (chosen.front() != '/') {
            // "/lists" and "books" give "/lists/books"; the root directory "/" already ends in a
            // slash and gives "/books".
            chosen = directory + (directory.back() == '/' ? "" : "/") + chosen;
        }
        // A new catalogue gets the extension the Open dialog lists (".DAT"
        // when the name has none), so that the default name TABRIX makes
        // TABRIX.DAT.
        if (create) {
            chosen = CatalogueFileName(chosen);
        }
        // Tested after the extension has been added: for a typed TABRIX, the file that would be
        // replaced is TABRIX.DAT.
        if (create && QFileInfo::exists(platform::qt::FromPath(chosen)) &&
            !ConfirmReplace(chosen)) {
            return std::string();
        }
        return chosen;
    };
    FileListDialog dialog(owner, std::move(setup));
    QCheckBox* readOnlyBox = readOnly
                                 ? dialog.addCheckBox(QStringLiteral("readOnlyCheck"),
                                                      Text(resources::kTextOpenReadOnly), *readOnly)
                                 : nullptr;
    const bool chosen = RunFileListDialog(dialog, path);
    // Written only when a file was chosen; after a cancel the caller's value stays as it was.
    if (chosen && readOnlyBox)
        *readOnly = readOnlyBox->isChecked();
    return chosen;
}

}  // namespace

// A new catalogue has no read-only choice, hence the null pointer.
bool RunCreateFilesDialog(QWidget* owner, std::string* path) {
    return RunFilesDialog(owner, true, path, nullptr);
}

// readOnly is read as well as written: its value on entry is the first state of the check box.
bool RunOpenFilesDialog(QWidget* owner, std::string* path, bool* readOnly) {
    return RunFilesDialog(owner, false, path, readOnly);
}

}  // namespace shell
