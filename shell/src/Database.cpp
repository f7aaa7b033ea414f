#include "shell/Database.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <new>

#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/qt/QtMessageBox.h"
#include "resources/StringIds.h"
#include "shell/CatalogueWindow.h"
#include "shell/Dialogs.h"
#include "shell/Frame.h"
#include "shell/Globals.h"
#include "shell/Modules.h"
#include "shell/Settings.h"
#include "store/FileSet.h"

namespace shell {

namespace {

// The filters of the common file dialogs.
constexpr char kCatalogueFilter[] = "Tabrix Files (*.DAT)\0*.dat\0All files (*.*)\0*\0";

class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

std::string CanonicalPath(const std::string& path) {
    const QFileInfo info(platform::qt::FromAnsi(path));
    const QString canonical = info.canonicalFilePath();
    return platform::qt::ToAnsi(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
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

bool AskForName(bool create, std::string* name) {
    if (App().commonDialogs) {
        if (create) {
            App().commonDialogKind = CommonDialogKind::CreateDatabase;
            return RunCommonFileDialog(true, "Create Tabrix Database File", kCatalogueFilter,
                                       "TABRIX.DAT",
                                       kOfnOverwritePrompt | kOfnHideReadOnly | kOfnShowHelp |
                                           kOfnPathMustExist | kOfnCreatePrompt,
                                       name);
        }
        App().commonDialogKind = CommonDialogKind::OpenDatabase;
        return RunCommonFileDialog(
            false, "Open Tabrix Database File", kCatalogueFilter, std::string(),
            kOfnFileMustExist | kOfnPathMustExist | kOfnShowHelp | kOfnHideReadOnly, name);
    }
    QWidget* owner = App().frame ? App().frame->mdiArea() : nullptr;
    return create ? RunCreateFilesDialog(owner, name) : RunOpenFilesDialog(owner, name);
}

void PlaceRemembered(ArticleWindow* article, LocationWindow* location, KeywordWindow* keyword,
                     int index) {
    const Settings& settings = AppSettings();
    const char* ini = settings.iniFile.c_str();
    const QSize screen = App().frame->mdiArea()->viewport()->size();
    const QSize desktop = App().frame->screen() ? App().frame->screen()->size() : screen;
    struct Entry {
        CatalogueWindow* window;
        int windowIndex;
    };
    const Entry entries[] = {
        {article, 3 * index}, {keyword, 3 * index + 2}, {location, 3 * index + 1}};
    for (const Entry& e : entries) {
        const std::string text = platform::GetPrivateProfileString(
            kWinPosSection, WindowKey(e.windowIndex).c_str(), "", ini);
        const Placement p = ReadPlacement(text.substr(0, 39), desktop.width(), desktop.height());
        QMdiSubWindow* sw = e.window->subWindow();
        if (p.maximized()) {
            App().maximizeAtStart = e.window;
        } else if (p.minimized()) {
            sw->showMinimized();
        } else {
            if (sw->isMinimized()) {
                sw->showNormal();
            }
            sw->setGeometry(RectOf(p));
            e.window->invalidate();
        }
    }
    // Sort orders: only 0 and 1 name an order; anything else keeps the
    // default (the order picks an index file).
    auto sortOption = [&](ListWindow* w, int windowIndex, int defaultSort) {
        const int value = platform::GetPrivateProfileInt(
            kWinPosSection, WinOptionsKey(windowIndex).c_str(), defaultSort, ini);
        if (value != defaultSort && (value == 0 || value == 1)) {
            w->state().sortType = static_cast<std::uint16_t>(value);
            w->invalidate();
        }
    };
    sortOption(location, 3 * index + 1, settings.prefs.defLocationSortType);
    sortOption(keyword, 3 * index + 2, settings.prefs.defKeywordSortType);

    const std::string views = platform::GetPrivateProfileString(
        kWinPosSection, WinOptionsKey(3 * index).c_str(), "", ini);
    if (views.size() == 5) {
        articles::ArticleWindowState& state = article->state();
        struct View {
            char c;
            int defaultValue;
            bool* flag;
        };
        const View list[] = {
            {views[0], settings.prefs.defViewLocation, &state.viewLocations},
            {views[2], settings.prefs.defViewKeywords, &state.viewKeywords},
            {views[4], settings.prefs.defViewDescription, &state.viewDescriptions}};
        for (const View& v : list) {
            if (v.c != static_cast<char>('0' + v.defaultValue)) {
                *v.flag = v.c == '1';
                article->invalidate();
            }
        }
    }
}

}  // namespace

std::string CatalogueFileName(const std::string& given) {
    const std::size_t slash = given.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = given.find('.', nameStart + 1);
    if (dot == std::string::npos) {
        bool ok = false;
        const std::string extension = platform::LoadText(resources::kCatalogueExtension, &ok);
        return ok ? given + extension : given;
    }
    return given;
}

std::string DisplayName(const std::string& path) {
    if (path.size() <= 15) {
        return path;
    }
    const std::size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        base.resize(dot);
    }
    return "/.../" + base;
}

ArticleWindow* FindOpenCatalogue(const std::string& path) {
    if (!App().frame) {
        return nullptr;
    }
    const std::string wanted = CanonicalPath(path);
    for (CatalogueWindow* w : App().frame->catalogueWindows()) {
        if (w->kind() == WindowKind::Article) {
            auto* article = static_cast<ArticleWindow*>(w);
            if (article->nBaseFile() != -1 &&
                CanonicalPath(article->state().databaseName) == wanted) {
                return article;
            }
        }
    }
    return nullptr;
}

void OpenDatabase(bool create, const std::string& fileName, int remembered) {
    AppGlobals& app = App();
    FrameWindow* frame = app.frame;
    if (!frame) {
        return;
    }
    auto raise = [frame](ArticleWindow* article) {
        QMdiSubWindow* sw = article->subWindow();
        if (sw->isMinimized()) {
            sw->showNormal();
        }
        frame->mdiArea()->setActiveSubWindow(sw);
    };
    std::string name;
    if (!fileName.empty()) {
        name = CatalogueFileName(fileName);
        if (name.front() != '/') {
            name = platform::qt::ToAnsi(
                QDir::current().absoluteFilePath(platform::qt::FromAnsi(name)));
        }
        if (ArticleWindow* open = FindOpenCatalogue(name)) {
            raise(open);
            return;
        }
    }

    // 1. The lowest free slot.
    int slot = -1;
    for (int s = 0; s < kDatabaseSlots; ++s) {
        if (!app.databaseSlotUsed[static_cast<std::size_t>(s)]) {
            slot = s;
            break;
        }
    }
    if (slot < 0) {
        bool ok = false;
        const std::string text = platform::LoadText(resources::kTooManyDatabases, &ok);
        if (ok) {
            ShowStop(text);
        }
        return;
    }

    // 2. The file name.
    if (fileName.empty()) {
        if (!AskForName(create, &name) || name.empty()) {
            return;
        }
        if (ArticleWindow* open = FindOpenCatalogue(name)) {
            raise(open);
            return;
        }
    }

    // A name relative to the current directory is kept whole, so that the
    // workspace saved at exit names the same file at the next start.
    if (!name.empty() && name.front() != '/') {
        name = platform::qt::ToAnsi(QDir::current().absoluteFilePath(platform::qt::FromAnsi(name)));
    }

    // 3, 4. Titles.
    const WaitCursor wait;
    const std::string display = DisplayName(name);
    bool ok1 = false;
    bool ok2 = false;
    bool ok3 = false;
    const std::string locations = platform::LoadText(resources::kLocationsTitle, &ok1);
    if (!ok1) {
        return;
    }
    const std::string articlesTitle = platform::LoadText(resources::kArticlesTitle, &ok2);
    if (!ok2) {
        return;
    }
    const std::string keywords = platform::LoadText(resources::kKeywordsTitle, &ok3);
    if (!ok3) {
        return;
    }

    // 5. The file set.
    const int nBaseFile = slot * kFilesPerSlot;
    app.databaseSlotUsed[static_cast<std::size_t>(slot)] = true;
    const bool opened = create ? store::CreateDatabaseFiles(nBaseFile, name)
                               : store::OpenDatabaseFiles(nBaseFile, name);
    if (!opened) {
        app.databaseSlotUsed[static_cast<std::size_t>(slot)] = false;
        return;
    }

    // 6. The three windows: location, keyword, article.
    const Preferences& prefs = AppSettings().prefs;
    QMdiArea* area = frame->mdiArea();
    auto make = [&](WindowKind kind, const std::string& title, bool minimized) -> CatalogueWindow* {
        CatalogueWindow* w = nullptr;
        try {
            w = CreateCatalogueWindow(kind);
            if (!w) {
                return nullptr;
            }
            w->setWindowTitle(platform::qt::FromAnsi(display + " - " + title));
            QMdiSubWindow* sw = area->addSubWindow(w);
            sw->setObjectName(w->objectName() + QStringLiteral("Frame"));
            sw->setAttribute(Qt::WA_DeleteOnClose, false);
            sw->installEventFilter(frame);
            sw->setWindowIcon(w->windowIcon());
            sw->resize(sw->sizeHint());
            if (minimized) {
                sw->showMinimized();
            } else {
                sw->show();
            }
        } catch (const std::bad_alloc&) {
            delete w;
            return nullptr;
        }
        return w;
    };
    auto* location = static_cast<LocationWindow*>(
        make(WindowKind::Location, locations, prefs.minLocationWin != 0));
    KeywordWindow* keyword = nullptr;
    ArticleWindow* article = nullptr;
    if (location) {
        keyword = static_cast<KeywordWindow*>(
            make(WindowKind::Keyword, keywords, prefs.minKeywordWin != 0));
    }
    if (location && keyword) {
        article = static_cast<ArticleWindow*>(make(WindowKind::Article, articlesTitle, false));
    }

    // 7. Any window missing: undo.
    if (!location || !keyword || !article) {
        for (CatalogueWindow* w :
             {static_cast<CatalogueWindow*>(location), static_cast<CatalogueWindow*>(keyword),
              static_cast<CatalogueWindow*>(article)}) {
            DestroyCatalogueWindow(w);
        }
        frame->windowsDestroyed();
        store::CloseDatabaseFiles(nBaseFile);
        app.databaseSlotUsed[static_cast<std::size_t>(slot)] = false;
        platform::OutOfMemoryBox();
        return;
    }

    // 8. Tie them together.
    location->state().articleWindow = static_cast<CatalogueWindow*>(article);
    location->state().nBaseFile = static_cast<std::int16_t>(nBaseFile);
    keyword->state().articleWindow = static_cast<CatalogueWindow*>(article);
    keyword->state().nBaseFile = static_cast<std::int16_t>(nBaseFile);
    article->state().locationWindow = static_cast<CatalogueWindow*>(location);
    article->state().keywordWindow = static_cast<CatalogueWindow*>(keyword);
    article->state().nBaseFile = static_cast<std::int16_t>(nBaseFile);
    article->state().databaseName = name;
    for (CatalogueWindow* w :
         {static_cast<CatalogueWindow*>(location), static_cast<CatalogueWindow*>(keyword),
          static_cast<CatalogueWindow*>(article)}) {
        w->invalidate();
    }
    app.windowTable[static_cast<std::size_t>(slot * 3 + 0)] = article;
    app.windowTable[static_cast<std::size_t>(slot * 3 + 1)] = location;
    app.windowTable[static_cast<std::size_t>(slot * 3 + 2)] = keyword;
    area->setActiveSubWindow(article->subWindow());

    // 9. Placement.
    if (prefs.rememberWinPos && remembered >= 0 && remembered < kDatabaseSlots) {
        PlaceRemembered(article, location, keyword, remembered);
    } else {
        if (prefs.windowPlacement) {
            area->tileSubWindows();
        } else {
            area->cascadeSubWindows();
        }
        if (prefs.maxArticleWin) {
            article->subWindow()->showMaximized();
        }
    }
    area->setActiveSubWindow(article->subWindow());
}

void SaveWindowPlacement() {
    FrameWindow* frame = App().frame;
    const Settings& settings = AppSettings();
    const char* ini = settings.iniFile.c_str();
    for (int slot = 0; slot < kDatabaseSlots; ++slot) {
        platform::WritePrivateProfileString(kWinPosSection, DatabaseKey(slot).c_str(), nullptr,
                                            ini);
    }
    for (int index = 0; index < kWindowTableSize; ++index) {
        platform::WritePrivateProfileString(kWinPosSection, WindowKey(index).c_str(), nullptr, ini);
    }
    std::string order;
    if (frame) {
        for (CatalogueWindow* w : frame->catalogueWindows()) {
            if (w->nBaseFile() < 0) {
                continue;
            }
            const int slot = w->nBaseFile() / kFilesPerSlot;
            const int index = slot * 3 + static_cast<int>(w->kind());
            if (w->kind() == WindowKind::Article) {
                const auto& state = static_cast<ArticleWindow*>(w)->state();
                platform::WritePrivateProfileString(kWinPosSection, DatabaseKey(slot).c_str(),
                                                    state.databaseName.c_str(), ini);
                const std::string views = std::to_string(int(state.viewLocations)) + ' ' +
                                          std::to_string(int(state.viewKeywords)) + ' ' +
                                          std::to_string(int(state.viewDescriptions));
                platform::WritePrivateProfileString(kWinPosSection, WinOptionsKey(index).c_str(),
                                                    views.c_str(), ini);
            } else {
                const auto& state = static_cast<ListWindow*>(w)->state();
                platform::WritePrivateProfileString(kWinPosSection, WinOptionsKey(index).c_str(),
                                                    std::to_string(state.sortType).c_str(), ini);
            }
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

void ApplyWindowOrder(const std::string& order) {
    FrameWindow* frame = App().frame;
    if (!frame) {
        return;
    }
    auto raise = [frame](int index) {
        if (index >= 0 && index < kWindowTableSize) {
            if (CatalogueWindow* w = App().windowTable[static_cast<std::size_t>(index)]) {
                frame->mdiArea()->setActiveSubWindow(w->subWindow());
            }
        }
    };
    int number = 0;
    int scale = 1;
    for (std::size_t i = order.size(); i-- > 0;) {
        const char c = order[i];
        if (c >= '0' && c <= '9') {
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
    if (!order.empty()) {
        raise(number);
    }
}

}  // namespace shell
