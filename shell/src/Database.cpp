#include "shell/Database.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <new>

#include "exchange/Import.h"
#include "platform/MessageBox.h"
#include "platform/PathText.h"
#include "platform/Profile.h"
#include "platform/TextFormat.h"
#include "platform/qt/Cp1252Text.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
#include "shell/CatalogueWindow.h"
#include "shell/Dialogs.h"
#include "shell/Frame.h"
#include "shell/Modules.h"
#include "shell/OpenCatalogue.h"
#include "shell/Settings.h"
#include "shell/Texts.h"
#include "shell/Workspace.h"
#include "store/Repair.h"

namespace shell {

namespace {

// The filters of the common file dialogs: pairs of a name and a pattern,
// each closed by a NUL, and an empty name at the end.
std::string CatalogueFilter() {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs, where plain literals would end at the first one. The
    // empty name at the end comes from the NUL that c_str() supplies.
    return platform::LoadText(resources::kTextCatalogueFilterName) + "\0*.dat\0"s +
           platform::LoadText(resources::kTextAllFilesFilterName) + "\0*\0"s;
}

// Qt stacks override cursors, so a set needs exactly one restore. Tying the pair to a scope covers
// the early returns in OpenDatabase, and a copy would restore a second time.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A name relative to the current directory made absolute, so that the
// workspace saved at exit names the same file at the next start.
std::string AbsolutePath(const std::string& name) {
    // An empty name stays empty, since absoluteFilePath would turn it into the current directory.
    if (name.empty() || name.front() == '/') {
        return name;
    }
    return platform::qt::ToPath(QDir::current().absoluteFilePath(platform::qt::FromPath(name)));
}

QRect RectOf(const Placement& p) {
    return QRect(p.left, p.top, p.right - p.left, p.bottom - p.top);
}

void ShowStop(const std::string& text) {
    platform::MessageBoxRequest request;
    request.owner = platform::Owner::MdiClient;
    request.caption = App().programName;
    request.text = text;
    request.icon = platform::Icon::Stop;
    platform::Messages().show(request);
}

// The name of a catalogue to create or open; for an open, whether the user
// chose to open it for reading only.
bool AskForName(bool create, std::string* name, bool* readOnly) {
    if (App().commonDialogs) {
        const std::string filter = CatalogueFilter();
        if (create) {
            App().commonDialogKind = CommonDialogKind::CreateDatabase;
            return RunCommonFileDialog(true,
                                       platform::LoadText(resources::kTextCreateCatalogueTitle),
                                       filter.c_str(), "TABRIX.DAT",
                                       kOfnOverwritePrompt | kOfnHideReadOnly | kOfnShowHelp |
                                           kOfnPathMustExist | kOfnCreatePrompt,
                                       name);
        }
        App().commonDialogKind = CommonDialogKind::OpenDatabase;
        // The box starts clear and counts only when a file was chosen, so a cancelled dialog sets
        // *readOnly to false.
        FileDialogCheck check{platform::LoadText(resources::kTextOpenReadOnly), false};
        const bool chosen = RunCommonFileDialog(
            false, platform::LoadText(resources::kTextOpenCatalogueTitle), filter.c_str(),
            std::string(), kOfnFileMustExist | kOfnPathMustExist | kOfnShowHelp, name, &check);
        *readOnly = chosen && check.checked;
        return chosen;
    }
    QWidget* owner = App().frame ? App().frame->mdiArea() : nullptr;
    return create ? RunCreateFilesDialog(owner, name) : RunOpenFilesDialog(owner, name, readOnly);
}

void PlaceRemembered(OpenCatalogue& catalogue, int index) {
    const Settings& settings = AppSettings();
    const char* ini = settings.iniFile.c_str();
    const QSize screen = App().frame->mdiArea()->viewport()->size();
    const QSize desktop = App().frame->screen() ? App().frame->screen()->size() : screen;
    for (WindowKind kind : {WindowKind::Article, WindowKind::Keyword, WindowKind::Location}) {
        CatalogueWindow* window = catalogue.window(kind);
        const int windowIndex = 3 * index + static_cast<int>(kind);
        const std::string text = platform::GetPrivateProfileString(
            kWinPosSection, WindowKey(windowIndex).c_str(), "", ini);
        const Placement p = ReadPlacement(text.substr(0, 39), desktop.width(), desktop.height());
        QMdiSubWindow* sw = window->subWindow();
        if (p.maximized()) {
            App().maximizeAtStart = window;
        } else if (p.minimized()) {
            sw->showMinimized();
        } else {
            if (sw->isMinimized()) {
                sw->showNormal();
            }
            sw->setGeometry(RectOf(p));
            // A rectangle from a larger screen may hang past the workspace.
            KeepInWorkspace(sw);
            window->invalidate();
        }
    }
    // The options of each window: its views or its order.
    for (WindowKind kind : {WindowKind::Location, WindowKind::Keyword, WindowKind::Article}) {
        const int windowIndex = 3 * index + static_cast<int>(kind);
        catalogue.window(kind)->applyPlacementOptions(platform::GetPrivateProfileString(
            kWinPosSection, WinOptionsKey(windowIndex).c_str(), "", ini));
    }
    // The menu bar shows what the active window's options now are.
    if (App().frame)
        App().frame->updateMenus();
}

}  // namespace

namespace {

std::function<void(CatalogueWindow&, const std::string&)>& ImportFileHandler() {
    static std::function<void(CatalogueWindow&, const std::string&)> handler;
    return handler;
}

// An exchange file was to be opened as a catalogue: the user is told what it
// is and, when the active catalogue can take them, asked whether to import
// its articles there.
void TellExchangeFile(const std::string& path) {
    CatalogueWindow* active = App().frame ? App().frame->activeCatalogueWindow() : nullptr;
    CatalogueWindow* articles = active ? active->catalogue().window(WindowKind::Article) : nullptr;
    const bool offer = articles && ImportFileHandler() && !articles->catalogue().files().readOnly();
    platform::MessageBoxRequest request;
    request.owner = platform::Owner::MdiClient;
    request.caption = App().programName;
    const std::string file = platform::PathForText(path);
    if (!offer) {
        request.text = platform::FormatTextId(resources::kExchangeFileNotCatalogue, {file});
        request.icon = platform::Icon::Information;
        platform::Messages().show(request);
        return;
    }
    request.text = platform::FormatTextId(
        resources::kExchangeFileImportQuestion,
        {file, platform::PathForText(DisplayName(articles->catalogue().path()))});
    request.icon = platform::Icon::Question;
    request.buttons = platform::Buttons::YesNo;
    if (platform::Messages().show(request) == platform::Answer::Yes) {
        App().frame->mdiArea()->setActiveSubWindow(articles->subWindow());
        ImportFileHandler()(*articles, path);
    }
}

}  // namespace

void SetImportFileHandler(std::function<void(CatalogueWindow&, const std::string&)> handler) {
    ImportFileHandler() = std::move(handler);
}

std::string CatalogueFileName(const std::string& given) {
    if (!platform::HasExtension(given))
        return given + platform::LoadText(resources::kCatalogueExtension);
    return given;
}

namespace {

// The last `count` parts of a path ("lists/books" for 2), the file name
// without its extension; empty when the path has fewer parts. *whole: the
// parts are the whole path.
std::string PathTail(const std::string& path, std::size_t count, bool* whole) {
    // Walks back from the end, one slash per part. For /data/lists/books.dat and count 2, start
    // goes from 21 to 11 to 5, and the result is lists/books. With count 3 start reaches 0 and
    // *whole is true; count 4 gives an empty string.
    std::size_t start = path.size();
    for (std::size_t i = 0; i < count; ++i) {
        // At start 0 nothing is left, and start - 1 would wrap to the largest value and make rfind
        // search the whole path again.
        const std::size_t slash = start == 0 ? std::string::npos : path.rfind('/', start - 1);
        if (slash == std::string::npos || (slash == 0 && i + 1 < count))
            return {};
        start = slash;
    }
    *whole = start == 0;
    std::string tail = path.substr(start + 1);
    const std::size_t lastSlash = tail.rfind('/');
    const std::size_t nameStart = lastSlash == std::string::npos ? 0 : lastSlash + 1;
    // The dot must lie behind the first character of the file name, so v1.2/books keeps the dot of
    // its directory and a name such as .dat stays whole.
    const std::size_t dot = tail.rfind('.');
    if (dot != std::string::npos && dot > nameStart)
        tail.resize(dot);
    return tail;
}

}  // namespace

std::string DisplayName(const std::string& path) {
    return DisplayNames({path}).front();
}

// Returns one name per path in the same order, so that callers can match them by index. For
// /data/lists/books.dat and /data/music/books.dat one part gives books twice, so a second part is
// taken and the names become /.../lists/books and /.../music/books.
std::vector<std::string> DisplayNames(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        if (path.size() <= 15) {
            names.push_back(path);
            continue;
        }
        // As many parts as tell this path apart from the others.
        std::string name;
        // Each round takes one part more. The loop ends because PathTail returns an empty string
        // once the parts run out, as happens for two long paths that differ only in their
        // extension.
        for (std::size_t parts = 1; name.empty(); ++parts) {
            bool whole = false;
            const std::string tail = PathTail(path, parts, &whole);
            if (tail.empty()) {
                name = path;  // only the whole path tells it apart
                break;
            }
            bool unique = true;
            // Paths of up to 15 characters show whole and never look alike.
            for (const std::string& other : paths) {
                bool otherWhole = false;
                // Equal paths are skipped, or two identical entries would rule each other out at
                // every length.
                if (other != path && other.size() > 15 &&
                    PathTail(other, parts, &otherWhole) == tail)
                    unique = false;
            }
            if (unique)
                name = (whole ? "/" : "/.../") + tail;
        }
        names.push_back(name);
    }
    return names;
}

namespace {

// "<catalogue> - <kind>", marked when the catalogue is open for reading only.
QString WindowTitle(const QString& display, const std::string& kind, bool readOnly) {
    QString title = display + QStringLiteral(" - ") + platform::qt::FromAnsi(kind);
    if (readOnly)
        title += Text(resources::kTextReadOnlyTitle);
    return title;
}

}  // namespace

void RetitleCatalogues() {
    if (!HasApp())
        return;
    const std::string titles[3] = {platform::LoadText(resources::kArticlesTitle),
                                   platform::LoadText(resources::kLocationsTitle),
                                   platform::LoadText(resources::kKeywordsTitle)};
    const std::vector<OpenCatalogue*> open = App().catalogues();
    std::vector<std::string> paths;
    for (const OpenCatalogue* c : open) paths.push_back(c->path());
    const std::vector<std::string> names = DisplayNames(paths);
    for (std::size_t i = 0; i < open.size(); ++i) {
        const QString display = platform::qt::FromPath(names[i]);
        for (CatalogueWindow* w : open[i]->windows())
            w->setWindowTitle(WindowTitle(display, titles[static_cast<int>(w->kind())],
                                          open[i]->files().readOnly()));
    }
}

OpenCatalogue* FindOpenCatalogue(const std::string& path) {
    return HasApp() ? App().findCatalogue(path) : nullptr;
}

void OpenDatabase(bool create, const std::string& fileName, int remembered) {
    Application& app = App();
    FrameWindow* frame = app.frame;
    if (!frame) {
        return;
    }
    auto raise = [frame](OpenCatalogue* open) {
        CatalogueWindow* article = open->window(WindowKind::Article);
        if (!article) {
            return;
        }
        QMdiSubWindow* sw = article->subWindow();
        if (sw->isMinimized()) {
            sw->showNormal();
        }
        frame->mdiArea()->setActiveSubWindow(sw);
    };
    std::string name;
    if (!fileName.empty()) {
        name = AbsolutePath(CatalogueFileName(fileName));
        if (OpenCatalogue* open = FindOpenCatalogue(name)) {
            raise(open);
            return;
        }
    }

    // 1. The lowest free slot.
    const int slot = app.freeSlot();
    if (slot < 0) {
        ShowStop(platform::LoadText(resources::kTooManyDatabases));
        return;
    }

    // 2. The file name.
    bool readOnly = false;
    if (fileName.empty()) {
        if (!AskForName(create, &name, &readOnly) || name.empty()) {
            return;
        }
        name = AbsolutePath(name);
        if (OpenCatalogue* open = FindOpenCatalogue(name)) {
            raise(open);
            return;
        }
    }

    // A text file of articles is no catalogue: said so, in the user's terms.
    if (!create && exchange::LooksLikeExchangeFile(name)) {
        TellExchangeFile(name);
        return;
    }

    // 3, 4. Titles.
    const WaitCursor wait;
    const QString display = platform::qt::FromPath(DisplayName(name));
    const std::string locations = platform::LoadText(resources::kLocationsTitle);
    const std::string articlesTitle = platform::LoadText(resources::kArticlesTitle);
    const std::string keywords = platform::LoadText(resources::kKeywordsTitle);

    // 5. The file set.
    store::Catalogue::Opened files =
        create ? store::Catalogue::Create(slot, name)
               : store::Catalogue::Open(slot, name,
                                        readOnly ? store::Access::ReadOnly : store::Access::Update);
    if (!files.value) {
        return;
    }
    // A copy a day, when the Preferences ask for one. A copy that cannot be
    // made is told (by the store) and the catalogue stays open.
    const Preferences& prefs = AppSettings().prefs;
    if (prefs.dailyBackup != 0 && !create)
        files.value->backUpWhenOlder(std::chrono::hours(24));
    // A change that meets damage asks whether to repair the catalogue; on
    // Yes it is repaired once the change is over, as when it is opened.
    files.value->setRepairOffer(
        [slot] { QTimer::singleShot(0, [slot] { RepairOpenCatalogue(slot); }); });
    auto owner = std::make_unique<OpenCatalogue>(std::move(files.value));
    OpenCatalogue& catalogue = *owner;

    // 6. The three windows: location, keyword, article.
    QMdiArea* area = frame->mdiArea();
    auto make = [&](WindowKind kind, const std::string& title, bool minimized) -> bool {
        CatalogueWindow* w = nullptr;
        try {
            w = CreateCatalogueWindow(kind, catalogue);
            if (!w) {
                return false;
            }
            w->setWindowTitle(WindowTitle(display, title, catalogue.files().readOnly()));
            QMdiSubWindow* sw = area->addSubWindow(w);
            catalogue.setWindow(kind, w);
            sw->setObjectName(w->objectName() + QStringLiteral("Frame"));
            sw->setAttribute(Qt::WA_DeleteOnClose, false);
            sw->installEventFilter(frame);
            sw->setWindowIcon(w->windowIcon());
            SetChildSystemMenu(sw);
            sw->resize(sw->sizeHint());
            if (minimized) {
                sw->showMinimized();
            } else {
                sw->show();
            }
        } catch (const std::bad_alloc&) {
            if (w && catalogue.window(kind) != w) {
                delete w;
            }
            return false;
        }
        return true;
    };
    const bool made = make(WindowKind::Location, locations, prefs.minLocationWin != 0) &&
                      make(WindowKind::Keyword, keywords, prefs.minKeywordWin != 0) &&
                      make(WindowKind::Article, articlesTitle, false);

    KeepIconsVisible(area);

    // 7. Any window missing: undo (the catalogue destroys what it has made
    // and closes its files).
    if (!made) {
        owner.reset();
        frame->windowsDestroyed();
        platform::OutOfMemoryBox();
        return;
    }

    // 8. The catalogue is open. Titles show as much of each path as tells
    // the open catalogues apart.
    app.adopt(std::move(owner));
    RetitleCatalogues();
    RememberRecentFile(AppSettings(), catalogue.path());
    frame->updateRecentFiles();
    CatalogueWindow* article = catalogue.window(WindowKind::Article);
    for (CatalogueWindow* w : catalogue.windows()) {
        w->invalidate();
    }
    area->setActiveSubWindow(article->subWindow());

    // 9. Placement.
    if (prefs.rememberWinPos && remembered >= 0 && remembered < store::kMaxCatalogues) {
        PlaceRemembered(catalogue, remembered);
    } else {
        // Only the new catalogue's windows: the others stay where the user
        // put them.
        std::vector<QMdiSubWindow*> placed;
        for (CatalogueWindow* w : catalogue.windows()) {
            placed.push_back(w->subWindow());
        }
        if (prefs.windowPlacement) {
            TileNewWindows(area, placed);
        } else {
            CascadeNewWindows(area, placed);
        }
        if (prefs.maxArticleWin) {
            article->subWindow()->showMaximized();
        }
    }
    area->setActiveSubWindow(article->subWindow());
}

void RepairOpenCatalogue(int slot) {
    OpenCatalogue* catalogue = App().catalogue(slot);
    if (!catalogue || !catalogue->mayClose())
        return;
    const std::string path = catalogue->path();
    // Its dialogs, its windows and then its files go; the repair builds the
    // new file beside the damaged one, which it keeps, and says what it
    // kept; the repaired catalogue opens in its place.
    App().close(*catalogue);
    RetitleCatalogues();
    App().frame->windowsDestroyed();
    if (store::RepairInPlace(path, slot * store::kFilesPerCatalogue).ok())
        OpenDatabase(false, path, -1);
}

void SaveWindowPlacement() {
    FrameWindow* frame = App().frame;
    const Settings& settings = AppSettings();
    const char* ini = settings.iniFile.c_str();
    for (int slot = 0; slot < store::kMaxCatalogues; ++slot) {
        platform::WritePrivateProfileString(kWinPosSection, DatabaseKey(slot).c_str(), nullptr,
                                            ini);
    }
    for (int index = 0; index < kWindowTableSize; ++index) {
        platform::WritePrivateProfileString(kWinPosSection, WindowKey(index).c_str(), nullptr, ini);
    }
    std::string order;
    if (frame) {
        for (CatalogueWindow* w : frame->catalogueWindows()) {
            const int slot = w->catalogue().slot();
            const int index = slot * 3 + static_cast<int>(w->kind());
            if (w->kind() == WindowKind::Article) {
                platform::WritePrivateProfileString(kWinPosSection, DatabaseKey(slot).c_str(),
                                                    w->catalogue().path().c_str(), ini);
            }
            platform::WritePrivateProfileString(kWinPosSection, WinOptionsKey(index).c_str(),
                                                w->placementOptions().c_str(), ini);
            const QMdiSubWindow* sw = w->subWindow();
            const QRect r = sw->geometry();
            Placement p{r.top(), r.left(), r.top() + r.height(), r.left() + r.width()};
            if (sw->isMinimized()) {
                p.bottom = p.right = 0;
            } else if (sw->isMaximized()) {
                p.bottom = p.right = 32767;
            }
            platform::WritePrivateProfileString(kWinPosSection, WindowKey(index).c_str(),
                                                FormatPlacement(p).c_str(), ini);
            order += std::to_string(index) + ' ';
        }
    }
    platform::WritePrivateProfileString(kWinPosSection, kWindowOrderKey, order.c_str(), ini);
    if (frame) {
        const QRect r = frame->isMaximized() || frame->isMinimized() ? frame->normalGeometry()
                                                                     : frame->geometry();
        Placement p{r.top(), r.left(), r.top() + r.height(), r.left() + r.width()};
        if (frame->isMinimized()) {
            p.bottom = p.right = 0;
        } else if (frame->isMaximized()) {
            p.bottom = p.right = 32767;
        }
        platform::WritePrivateProfileString(kWinPosSection, kWindowMainKey,
                                            FormatPlacement(p).c_str(), ini);
    }
    const std::string search =
        std::to_string(settings.artSearchY) + ' ' + std::to_string(settings.artSearchX);
    const std::string edit =
        std::to_string(settings.artEditY) + ' ' + std::to_string(settings.artEditX);
    platform::WritePrivateProfileString(kWinPosSection, kArtSearchDlgLocKey, search.c_str(), ini);
    platform::WritePrivateProfileString(kWinPosSection, kArtEditDlgLocKey, edit.c_str(), ini);
}

// Reads the list from its end, so the first number is activated last and ends up in front. For "4
// 12" the scan takes 2, adds 1 * 10, raises 12 at the space and raises 4 after the loop.
void ApplyWindowOrder(const std::string& order) {
    FrameWindow* frame = App().frame;
    if (!frame) {
        return;
    }
    auto raise = [frame](int index) {
        // Numbers outside the table, or without an open window, are passed over.
        if (index >= 0 && index < kWindowTableSize) {
            if (CatalogueWindow* w = App().windowAt(index)) {
                frame->mdiArea()->setActiveSubWindow(w->subWindow());
            }
        }
    };
    int number = 0;
    int scale = 1;
    for (std::size_t i = order.size(); i-- > 0;) {
        const char c = order[i];
        if (c >= '0' && c <= '9') {
            // Digits arrive lowest first. The limit keeps the last three of a run, so 1234 counts
            // as 234 and a long run cannot overflow.
            if (scale <= 100) {
                number += (c - '0') * scale;
                scale *= 10;
            }
        } else {
            raise(number);
            number = 0;
            scale = 1;
        }
    }
    // The first number has no separator before it, so it is raised here. For an empty list number
    // would be 0 and window 0 would be activated by mistake.
    if (!order.empty()) {
        raise(number);
    }
}

}  // namespace shell
