// The keyword and location windows' commands that change the catalogue
// (rename, merge, delete) and the menu of the right mouse button.
#include <QContextMenuEvent>
#include <QMenu>
#include <memory>

#include "TidyDialogs.h"
#include "lists/ListWindowWidget.h"
#include "platform/qt/Cp1252Text.h"
#include "resources/CommandIds.h"
#include "resources/Menus.h"
#include "shell/Application.h"
#include "shell/Frame.h"
#include "shell/OpenCatalogue.h"

namespace lists::qt {

namespace {

// Commands arrive in tidyCommand, which checks the menu state, builds a form from the selection,
// runs the matching dialog and then shows the record under the key it returned. Right clicks
// arrive in eventFilter, which has contextMenu build the menu; apart from Undo and Redo, its
// entries send their ids to the frame. Both paths work on the same state_, so a right click can
// change the selection that a command then uses. Each reads rows through a short-lived adapter for
// the window's kind, which holds a reference to the open files and must not outlive them.
std::unique_ptr<ListCatalogue> RowsOf(const ListKind& kind, store::Catalogue& files) {
    if (kind.locations)
        return std::make_unique<StoreLocationCatalogue>(files);
    return std::make_unique<StoreKeywordCatalogue>(files);
}

// The commands of the menu of the right mouse button, 0 for a separator.
constexpr int kKeywordMenu[] = {resources::kCmdUndo,
                                resources::kCmdRedo,
                                0,
                                resources::kCmdCopy,
                                0,
                                resources::kCmdRenameKeyword,
                                resources::kCmdMergeKeywords,
                                resources::kCmdDeleteKeyword};
constexpr int kLocationMenu[] = {
    resources::kCmdUndo,           resources::kCmdRedo,   0, resources::kCmdCopy, 0,
    resources::kCmdRenameLocation, resources::kCmdShowRun};

}  // namespace

bool ListWindowWidget::tidyCommand(int id) {
    const bool locations = kind_.locations;
    const bool known =
        locations ? id == resources::kCmdRenameLocation
                  : (id == resources::kCmdRenameKeyword || id == resources::kCmdMergeKeywords ||
                     id == resources::kCmdDeleteKeyword);
    // An id of the other kind of window is unknown here too: kCmdRenameLocation in a keyword
    // window returns false.
    if (!known)
        return false;
    // As the menu has them: grayed while the editor holds an article, or
    // when the selection does not fit.
    const shell::MenuState menu = menuState(shell::App().programState(&catalogue()));
    // An id for which the menu state has no value counts as disabled. The result is still true,
    // since the command belongs to this window even when nothing is done.
    if (!menu.enabled(id).value_or(false))
        return true;
    shell::OpenCatalogue& open = catalogue();
    std::unique_ptr<ListCatalogue> rows = RowsOf(kind_, open.files());
    // A key, not a position: the change may move records, so the row is looked up again
    // afterwards. It stays empty when no form could be built, and after a delete, which sets no
    // row to show.
    std::optional<ListRow> made;
    switch (id) {
        case resources::kCmdRenameKeyword: {
            RenameKeywordForm form;
            if (RenameKeywordFormOf(state_, *rows, form))
                made = RunRenameKeywordDialog(this, open, std::move(form));
            break;
        }
        case resources::kCmdMergeKeywords: {
            MergeKeywordsForm form;
            if (MergeKeywordsFormOf(state_, *rows, form))
                made = RunMergeKeywordsDialog(this, open, std::move(form));
            break;
        }
        case resources::kCmdDeleteKeyword: {
            ListRow row;
            // The size test must come first, as front() needs a selection that is not empty.
            if (state_.selection.size() == 1 && rows->read(state_.selection.front(), &row))
                RunDeleteKeyword(open, row.name);
            break;
        }
        case resources::kCmdRenameLocation: {
            RenameLocationForm form;
            if (RenameLocationFormOf(state_, *rows, open.files(), form))
                made = RunRenameLocationDialog(this, open, std::move(form));
            break;
        }
        default:
            break;
    }
    // The keyword or location that the rename or merge made is selected and
    // in view.
    if (made)
        ShowListRecord(state_, *rows, *this, rows->find(*made));
    return true;
}

QMenu* ListWindowWidget::contextMenu(const QPoint& pos) {
    std::unique_ptr<ListCatalogue> rows = RowsOf(kind_, catalogue().files());
    const std::uint32_t at = ListRecordAtY(state_, *rows, *this, pos.y());
    // A right click on a selected record keeps the whole selection, so with three keywords
    // selected Merge can still apply to all three. Below the last row, at is 0 and the selection
    // stays.
    if (at != 0 && !state_.selection.contains(at))
        ClickList(kind_, state_, *rows, *this, pos.y());

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("contextMenu"));
    // Taken after the click above, because which entries are enabled depends on the selection.
    const shell::MenuState state = menuState(shell::App().programState(&catalogue()));
    const resources::Menu& frameMenu = this->menu();
    auto add = [&](int id) {
        if (id == 0) {
            menu->addSeparator();
            return;
        }
        // Undo and Redo are the Edit menu's actions: their state and the
        // name of the step they take back or make again are the menu's.
        if (id == resources::kCmdUndo || id == resources::kCmdRedo) {
            // The menu does not own an action added this way, so deleting the menu leaves the
            // frame's action alive.
            if (QAction* action =
                    shell::App().frame ? shell::App().frame->menuAction(frameMenu, id) : nullptr)
                menu->addAction(action);
            return;
        }
        const resources::MenuItem* item = resources::FindMenuItem(frameMenu, id);
        if (!item)
            return;
        // The menu's text without its shortcut.
        QString text = QString::fromLatin1(item->text);
        // "Copy\tCtrl+C" becomes "Copy"; without a tab indexOf gives -1 and the whole text stays.
        text = text.left(text.indexOf(QLatin1Char('\t')) < 0 ? text.size()
                                                             : text.indexOf(QLatin1Char('\t')));
        QAction* action = menu->addAction(text);
        action->setObjectName(QStringLiteral("contextAction%1").arg(id));
        action->setEnabled(state.enabled(id).value_or(false));
        // The id is captured by value, as the lambda runs after add has returned. With the window
        // as context, the connection ends when the window is destroyed.
        QObject::connect(action, &QAction::triggered, this, [id] {
            if (shell::App().frame)
                shell::App().frame->command(id);
        });
    };
    if (kind_.locations)
        for (int id : kLocationMenu) add(id);
    else
        for (int id : kKeywordMenu) add(id);
    return menu;
}

bool ListWindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == clientArea() && event->type() == QEvent::ContextMenu && !helpMode()) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        QMenu* menu = contextMenu(e->pos());
        // The window is the menu's parent, so without this each closed menu would stay in memory
        // until the window goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        popupMenu(menu, e->globalPos());
        return true;
    }
    return CatalogueWindow::eventFilter(watched, event);
}

}  // namespace lists::qt
