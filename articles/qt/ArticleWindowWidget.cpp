#include "articles/ArticleWindowWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "articles/ArticleDialogs.h"
#include "articles/ArticleEditor.h"
#include "articles/ArticlePrinter.h"
#include "articles/ArticleQueries.h"
#include "articles/ArticleSearch.h"
#include "articles/ArticleWindow.h"
#include "articles/ExchangeCommands.h"
#include "articles/ExchangeStatusWindow.h"
#include "articles/RegisterWindows.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/TextFormat.h"
#include "platform/qt/Cp1252Text.h"
#include "platform/qt/QPainterDeviceContext.h"
#include "query/Finder.h"
#include "query/SavedSearches.h"
#include "resources/CommandIds.h"
#include "resources/HelpContexts.h"
#include "resources/Menus.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
#include "shell/Database.h"
#include "shell/Frame.h"
#include "shell/OpenCatalogue.h"
#include "shell/Settings.h"
#include "shell/Texts.h"
#include "store/SortedArticles.h"

namespace articles::qt {

namespace {

using platform::qt::FromAnsi;
using platform::qt::ToAnsi;

// The filter box: Esc empties it and gives the list the focus; Down and
// Page Down go on to the list.
class FilterBox : public QLineEdit {
  public:
    FilterBox(QWidget* parent, std::function<void()> escape, std::function<void()> toList)
        : QLineEdit(parent), escape_(std::move(escape)), toList_(std::move(toList)) {}

  protected:
    // Copy with nothing selected in the box copies the selected articles
    // (the frame's accelerator).
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Copy) && !hasSelectedText()) {
                event->ignore();
                return true;
            }
        }
        return QLineEdit::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            escape_();
            return;
        }
        if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown ||
             event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier) {
            toList_();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

  private:
    std::function<void()> escape_;
    std::function<void()> toList_;
};

// The saved searches' entries on the article menu's Search menu: one Search
// menu serves every article window, so its entries are the active window's.
std::vector<QPointer<QAction>>& SavedSearchActions() {
    static std::vector<QPointer<QAction>> actions;
    return actions;
}

// A name typed, or one of `items` chosen, in a dialog wide enough for its
// caption and a long name; nullopt on Cancel.
std::optional<QString> AskName(QWidget* parent, resources::StringId caption,
                               resources::StringId prompt, const QString& text,
                               const QStringList& items = {}) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(shell::Text(caption));
    dialog.setLabelText(shell::Text(prompt));
    if (items.isEmpty()) {
        dialog.setTextValue(text);
    } else {
        dialog.setComboBoxItems(items);
        dialog.setComboBoxEditable(false);
    }
    // Its layout keeps it at its fields' width.
    const int width = dialog.fontMetrics().averageCharWidth() * 48;
    for (QWidget* field : dialog.findChildren<QLineEdit*>()) field->setMinimumWidth(width);
    for (QWidget* field : dialog.findChildren<QComboBox*>()) field->setMinimumWidth(width);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

platform::Answer Ask(const std::string& text, platform::Buttons buttons, platform::Icon icon) {
    platform::MessageBoxRequest box;
    box.owner = platform::Owner::ActiveWindow;
    box.text = text;
    box.icon = icon;
    box.buttons = buttons;
    return platform::Messages().show(box);
}

StoreArticleCatalogue CatalogueOf(const shell::CatalogueWindow& window) {
    // Deletions join the catalogue's undo history; the orders are the
    // catalogue's kept ones.
    return StoreArticleCatalogue(window.catalogue().files(), &window.catalogue().history(),
                                 &window.catalogue().sorted());
}

}  // namespace

ArticleWindowWidget::ArticleWindowWidget(shell::OpenCatalogue& catalogue)
    : CatalogueWindow(shell::WindowKind::Article, catalogue) {
    setObjectName(QStringLiteral("TabrixArticleWndChild"));
    const shell::Preferences& prefs = shell::AppSettings().prefs;
    state_.nBaseFile = static_cast<std::int16_t>(catalogue.nBaseFile());
    state_.readOnly = catalogue.files().readOnly();
    state_.viewLocations = prefs.defViewLocation != 0;
    state_.viewKeywords = prefs.defViewKeywords != 0;
    state_.viewDescriptions = prefs.defViewDescription != 0;

    filterBox_ = new FilterBox(
        this,
        [this] {
            clearFilter();
            takeFocus();
        },
        [this] { takeFocus(); });
    filterBox_->setObjectName(QStringLiteral("filterBox"));
    filterBox_->setPlaceholderText(shell::Text(resources::kFilterHint));
    filterBox_->setAccessibleName(shell::Text(resources::kFilterAccessible));
    filterBox_->setClearButtonEnabled(true);
    filterBox_->setMaxLength(255);
    setTopBar(filterBox_);
    // A short quiet time after a key, so that a word typed fast is looked
    // up once; clearing the box shows everything at once.
    filterTimer_.setSingleShot(true);
    filterTimer_.setInterval(120);
    connect(&filterTimer_, &QTimer::timeout, this, [this] { applyFilterNow(); });
    focusWatch_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
            if (from == filterBox_ || to == filterBox_)
                invalidate(false);
        });
    connect(filterBox_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty())
            applyFilterNow();
        else
            filterTimer_.start();
    });
}

bool ArticleWindowWidget::clientHasFocus() const {
    return CatalogueWindow::clientHasFocus() || filterBox_->hasFocus();
}

void ArticleWindowWidget::applyFilterNow() {
    filterTimer_.stop();
    const std::int32_t count = catalogue().files().recordCount(store::RecordKind::Article).value;
    filter_.apply(ToAnsi(filterBox_->text()), catalogue().finder(),
                  count > 0 ? static_cast<std::uint32_t>(count) : 0u);
    ShowFiltered(filter_, state_, &catalogue().sorted(), *this);
}

void ArticleWindowWidget::clearFilter() {
    filterTimer_.stop();
    filterBox_->clear();
    const bool was = filter_.narrowing();
    filter_.clearText();
    if (was)
        ShowFiltered(filter_, state_, &catalogue().sorted(), *this);
}

void ArticleWindowWidget::resultReplaced() {
    if (const recordlists::RecordList* shown = ShownList(state_))
        filter_.setBase(std::vector<store::RecPos>(shown->begin(), shown->end()));
    else
        filter_.clearBase();
    if (filter_.narrowing() || !filterBox_->text().isEmpty())
        applyFilterNow();
    else
        updateMenus();
}

void ArticleWindowWidget::updateSavedSearchMenu() {
    shell::FrameWindow* frame = shell::App().frame;
    if (!frame)
        return;
    std::vector<QPointer<QAction>>& actions = SavedSearchActions();
    for (QAction* a : actions) delete a;
    actions.clear();
    QMenu* search = frame->popup(resources::kMenuArticle, 2);
    QAction* before = frame->menuAction(resources::kMenuArticle, resources::kCmdDisplayAll);
    if (!search || !before)
        return;
    const query::SavedSearches saved(catalogue().path());
    const std::vector<SavedSearchEntry> entries = SavedSearchEntries(saved.list());
    for (const SavedSearchEntry& e : entries) {
        auto* a = new QAction(FromAnsi(e.text), search);
        a->setObjectName(QStringLiteral("action%1").arg(e.command));
        const int id = e.command;
        connect(a, &QAction::triggered, frame, [frame, id] { frame->command(id); });
        search->insertAction(before, a);
        actions.push_back(a);
    }
    if (!entries.empty())
        actions.push_back(search->insertSeparator(before));
}

void ArticleWindowWidget::saveSearch() {
    std::optional<query::SavedSearch> search = CurrentSearch(state_, std::string());
    if (!search)
        return;
    query::SavedSearches saved(catalogue().path());
    QString name;
    for (;;) {
        const std::optional<QString> typed =
            AskName(this, resources::kSaveSearchCaption, resources::kSaveSearchPrompt, name);
        if (!typed)
            return;
        name = *typed;
        search->name = ToAnsi(name);
        if (const std::optional<std::string> wrong = query::WrongName(search->name)) {
            Ask(*wrong, platform::Buttons::Ok, platform::Icon::Information);
            continue;
        }
        if (saved.find(search->name) &&
            Ask(platform::FormatTextId(resources::kSaveSearchReplace, {search->name}),
                platform::Buttons::YesNo, platform::Icon::Question) != platform::Answer::Yes)
            continue;
        break;
    }
    if (!saved.save(*search))
        Ask(platform::FormatTextId(resources::kSavedSearchNotWritten,
                                   {search->name, platform::ProfilePath("TABRIX.INI")}),
            platform::Buttons::Ok, platform::Icon::Exclamation);
    updateSavedSearchMenu();
    updateMenus();
}

void ArticleWindowWidget::deleteSavedSearch() {
    query::SavedSearches saved(catalogue().path());
    QStringList names;
    for (const query::SavedSearch& s : saved.list()) names << FromAnsi(s.name);
    if (names.isEmpty())
        return;
    const std::optional<QString> chosen = AskName(this, resources::kDeleteSavedCaption,
                                                  resources::kDeleteSavedPrompt, QString(), names);
    if (!chosen)
        return;
    const QString& name = *chosen;
    if (!saved.remove(ToAnsi(name)))
        Ask(platform::FormatTextId(resources::kSavedSearchNotDeleted,
                                   {ToAnsi(name), platform::ProfilePath("TABRIX.INI")}),
            platform::Buttons::Ok, platform::Icon::Exclamation);
    updateSavedSearchMenu();
    updateMenus();
}

void ArticleWindowWidget::runSavedSearch(std::size_t index) {
    query::SavedSearches saved(catalogue().path());
    const std::vector<query::SavedSearch> list = saved.list();
    if (index >= list.size())
        return;
    RunSavedSearch(list[index], catalogue().finder(), catalogue().files(), &catalogue().sorted(),
                   state_, *this);
    resultReplaced();
}

ArticleWindowWidget::~ArticleWindowWidget() {
    // The focus moves while QWidget's destructor takes the children away,
    // when this window is no longer an ArticleWindowWidget.
    disconnect(focusWatch_);
}

bool ArticleWindowWidget::command(int id) {
    // The dialogs' commands (in help mode the window logic shows their help).
    if (const std::optional<std::size_t> saved = SavedSearchIndex(id)) {
        if (helpMode()) {
            setHelpMode(false);
            showHelpContext(resources::kHelpSavedSearches);
        } else {
            runSavedSearch(*saved);
        }
        return true;
    }
    if (!helpMode()) {
        switch (id) {
            case resources::kCmdFilter:
                filterBox_->setFocus(Qt::ShortcutFocusReason);
                filterBox_->selectAll();
                return true;
            case resources::kCmdSaveSearch:
                saveSearch();
                return true;
            case resources::kCmdDeleteSavedSearch:
                deleteSavedSearch();
                return true;
            case resources::kCmdDisplayAll:
                // Everything: the filter goes with the result.
                filterTimer_.stop();
                filterBox_->clear();
                filter_.clearText();
                filter_.clearBase();
                break;
            case resources::kCmdImport:
                RunImportCommand(*this);
                return true;
            case resources::kCmdExport:
                RunExportCommand(*this);
                return true;
            case resources::kCmdExportHtml:
                RunExportHtmlCommand(*this);
                return true;
            case resources::kCmdAddArticle:
                OpenArticleEditor(*this, 0);
                return true;
            case resources::kCmdEditArticle:
                OpenArticleEditor(*this, EditTargetOf(state_));
                return true;
            case resources::kCmdSearchNew:
                // An empty dialog; the last criteria stay until a search
                // replaces them, for Last Search and Narrow.
                OpenSearchDialog(*this, SearchStart::Empty);
                return true;
            case resources::kCmdSearchNarrow:
                OpenSearchDialog(*this);
                return true;
            default:
                break;
        }
    }
    StoreArticleCatalogue catalogue = CatalogueOf(*this);
    const bool handled = ArticleCommand(state_, catalogue, *this, id);
    if (id == resources::kCmdDeleteArticle && filter_.narrowing())
        applyFilterNow();
    return handled;
}

void ArticleWindowWidget::showArticles(std::span<const store::RecPos> articles) {
    ShowArticleSet(state_, &catalogue().sorted(), *this, articles);
    // The filter box narrows the set from now on.
    resultReplaced();
}

bool ArticleWindowWidget::queryClose() {
    // Not while an import or export works on the catalogue (a desktop
    // session ending can ask while the status window is up).
    return !ExchangeRunning() && CatalogueWindow::queryClose();
}

shell::MenuState ArticleWindowWidget::menuState(const shell::ProgramState& program) const {
    shell::MenuState menu = ArticleMenuState(state_, program);
    menu.enable(resources::kCmdDeleteSavedSearch, !SavedSearchActions().empty());
    return menu;
}

shell::WindowStatus ArticleWindowWidget::windowStatus() const {
    return FilteredStatus(state_, filter_);
}

QString ArticleWindowWidget::accessibleListName() const {
    return accessibleName(resources::kTextAccessibleArticles);
}

std::vector<shell::AccessibleRow> ArticleWindowWidget::accessibleRows() const {
    std::vector<shell::AccessibleRow> rows;
    if (state_.topRecord == 0)
        return rows;
    // The articles as the last paint laid them out: article j on the lines
    // that the line table gives it.
    const int lh = lineHeight();
    std::vector<std::pair<int, int>> lines;  // first and last line of article j
    for (std::size_t line = 1; line < state_.lineTable.size(); ++line) {
        const std::int32_t j = state_.lineTable[line];
        if (j < 0)
            continue;
        if (static_cast<std::size_t>(j) >= lines.size())
            lines.resize(static_cast<std::size_t>(j) + 1, {static_cast<int>(line), 0});
        lines[static_cast<std::size_t>(j)].second = static_cast<int>(line);
    }
    StoreArticleCatalogue catalogue = CatalogueOf(*this);
    const store::ArticleCursor cursor = ArticleDisplayCursor(state_, catalogue);
    store::ArticleRecord record;
    std::uint32_t current = state_.topRecord;
    for (const auto& [first, last] : lines) {
        if (current == 0 || !catalogue.read(current, record).ok())
            break;
        rows.push_back({platform::qt::FromAnsi(ArticleSpokenText(state_, record)),
                        QRect(0, first * lh, clientWidth(), (last - first + 1) * lh),
                        state_.selection.contains(current), current == state_.cursorRecord});
        current = cursor.next(current, record).position;
    }
    return rows;
}

void ArticleWindowWidget::activate(bool active) {
    if (active)
        updateSavedSearchMenu();
    ActivateArticles(state_, *this, active);
}

void ArticleWindowWidget::catalogueChanged() {
    StoreArticleCatalogue catalogue = CatalogueOf(*this);
    CatalogueChangedArticles(state_, catalogue, *this);
    // The articles moved: the filter narrows the whole catalogue again.
    filter_.clearBase();
    if (filter_.narrowing())
        applyFilterNow();
}

void ArticleWindowWidget::noteBeforeChange() {
    StoreArticleCatalogue catalogue = CatalogueOf(*this);
    place_ = NoteArticlePlace(state_, catalogue);
}

void ArticleWindowWidget::followChange(const store::ChangeOutcome& outcome) {
    StoreArticleCatalogue catalogue = CatalogueOf(*this);
    FollowArticleChange(state_, catalogue, *this, place_, outcome);
    place_ = {};
}

void ArticleWindowWidget::showStoredArticle(store::RecPos position) {
    StoreArticleCatalogue catalogue = CatalogueOf(*this);
    platform::qt::QPainterDeviceContext measure(clientArea()->font(), clientArea());
    ShowStoredArticle(state_, catalogue, measure, *this, position);
}

std::string ArticleWindowWidget::placementOptions() const {
    // "1 0 1 2": locations, keywords, descriptions, and the order (the sort
    // type, 0 by name).
    return std::to_string(int{state_.viewLocations}) + ' ' +
           std::to_string(int{state_.viewKeywords}) + ' ' +
           std::to_string(int{state_.viewDescriptions}) + ' ' +
           std::to_string(static_cast<int>(state_.sort));
}

void ArticleWindowWidget::applyPlacementOptions(const std::string& views) {
    // The three views are read from a text of five characters, as written
    // before the window had orders, or of seven, whose last digit is the
    // order; anything else is passed over. A view whose digit differs from
    // the default of the Preferences takes it ('1' on, else off).
    if (views.size() != 5 && views.size() != 7)
        return;
    if (views.size() == 7 && views[5] == ' ' && views[6] >= '0' &&
        views[6] < '0' + store::kArticleSorts) {
        state_.sort = static_cast<store::ArticleSort>(views[6] - '0');
        invalidate();
    }
    const shell::Preferences& prefs = shell::AppSettings().prefs;
    struct View {
        char c;
        int defaultValue;
        bool* flag;
    };
    const View list[] = {{views[0], prefs.defViewLocation, &state_.viewLocations},
                         {views[2], prefs.defViewKeywords, &state_.viewKeywords},
                         {views[4], prefs.defViewDescription, &state_.viewDescriptions}};
    for (const View& v : list) {
        if (v.c != static_cast<char>('0' + v.defaultValue)) {
            *v.flag = v.c == '1';
            invalidate();
        }
    }
}

std::unique_ptr<shell::ListPrinter> ArticleWindowWidget::listPrinter(bool onlySelected) {
    // The printer reads through the store's article order, which lives as
    // long as the catalogue (the print job keeps the program from closing it).
    return MakeArticlePrinter(catalogue().files().articles(), state_, onlySelected,
                              &catalogue().sorted());
}

void ArticleWindowWidget::paintClient(QPainter& painter, const QRect& exposed) {
    // Lines below the last whole line of the client area are not drawn by
    // the window logic; the background shows there.
    // The editor, or another path, showed the whole catalogue again while
    // the filter narrowed: it narrows the whole catalogue from now on.
    if (filter_.narrowing() && ShownList(state_) == nullptr) {
        filter_.clearBase();
        applyFilterNow();
    }
    painter.fillRect(exposed, clientArea()->palette().color(QPalette::Base));
    platform::qt::QPainterDeviceContext dc(painter, clientArea()->palette());
    StoreArticleCatalogue catalogue = CatalogueOf(*this);
    PaintArticles(state_, catalogue, dc, *this);
}

void ArticleWindowWidget::sizeClient(const QSize&) {
    StoreArticleCatalogue catalogue = CatalogueOf(*this);
    SizeArticles(state_, catalogue, *this);
}

void ArticleWindowWidget::vScroll(shell::ScrollCode code, int thumb) {
    StoreArticleCatalogue catalogue = CatalogueOf(*this);
    platform::qt::QPainterDeviceContext measure(clientArea()->font(), clientArea());
    VScrollArticles(state_, catalogue, measure, *this, code, thumb);
}

void ArticleWindowWidget::keyDown(int key, Qt::KeyboardModifiers modifiers) {
    StoreArticleCatalogue catalogue = CatalogueOf(*this);
    platform::qt::QPainterDeviceContext measure(clientArea()->font(), clientArea());
    const shell::KeyOutcome outcome =
        ArticleKeyDown(state_, catalogue, measure, *this, shell::App().programState(),
                       shell::ListKeyOf(key, modifiers), (modifiers & Qt::ShiftModifier) != 0);
    if (outcome == shell::KeyOutcome::OpenEntry && shell::App().frame)
        shell::App().frame->command(resources::kCmdEditArticle);
    else if (outcome == shell::KeyOutcome::ContextMenu)
        showContextMenu(cursorPoint());
}

int ArticleWindowWidget::wheelStepsPerNotch() const {
    return 1;  // the window scrolls by articles: one per notch
}

int ArticleWindowWidget::wheelPixelsPerStep() const {
    return lineHeight() * LinesPerArticle(state_);
}

QPoint ArticleWindowWidget::cursorPoint() const {
    const int lh = lineHeight();
    for (std::size_t line = 1; line < state_.lineTable.size(); ++line) {
        const std::int32_t j = state_.lineTable[line];
        if (j >= 0 && state_.cursorRecord != 0 &&
            state_.topIndex + static_cast<std::uint32_t>(j) == state_.cursorIndex)
            return QPoint(4 * charWidth(), static_cast<int>(line) * lh + lh / 2);
    }
    return QPoint(4 * charWidth(), lh + lh / 2);
}

void ArticleWindowWidget::clientContextPress(const QPoint& pos) {
    StoreArticleCatalogue catalogue = CatalogueOf(*this);
    // A press on an article outside the selection selects it, as a click.
    const std::uint32_t target = ArticleAtY(state_, catalogue, *this, pos.y());
    if (target != 0 && !state_.selection.contains(target))
        ClickArticles(state_, catalogue, *this, pos.y());
    showContextMenu(pos);
}

void ArticleWindowWidget::clientPress(const QPoint& pos, Qt::KeyboardModifiers modifiers) {
    pressShowedHelp_ = helpMode();
    StoreArticleCatalogue catalogue = CatalogueOf(*this);
    ClickArticles(state_, catalogue, *this, pos.y(), shell::ClickKeysOf(modifiers));
}

void ArticleWindowWidget::clientDoubleClick(const QPoint&, Qt::KeyboardModifiers) {
    // The press before it has selected the article (or, in help mode, shown
    // the window's help, and then the second click does nothing). As with
    // Enter, the article is edited only when Edit Article may be chosen: not
    // while an editor is open, nor on a catalogue open for reading only.
    if (pressShowedHelp_)
        return;
    if (menuState(shell::App().programState(&catalogue())).enabled(resources::kCmdEditArticle) !=
        true)
        return;
    OpenArticleEditor(*this, EditTargetOf(state_));
}

}  // namespace articles::qt

namespace articles {

void RegisterWindows() {
    shell::SetWindowFactory(shell::WindowKind::Article, [](shell::OpenCatalogue& catalogue) {
        return new qt::ArticleWindowWidget(catalogue);
    });
    shell::SetImportFileHandler([](shell::CatalogueWindow& window, const std::string& path) {
        if (window.kind() == shell::WindowKind::Article)
            qt::RunImportOf(static_cast<qt::ArticleWindowWidget&>(window), path);
    });
}

}  // namespace articles
