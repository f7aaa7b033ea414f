// The keyword and location windows: the shell's catalogue window with the
// list window logic plugged into its hooks. Each owns its state block.
#pragma once

#include <QElapsedTimer>

#include "lists/ListWindow.h"
#include "lists/ListWindowState.h"
#include "shell/CatalogueWindow.h"

class QMenu;

namespace lists::qt {

class ListWindowWidget : public shell::CatalogueWindow {
  public:
    // kind: kKeywordKind or kLocationKind.
    ListWindowWidget(const ListKind& kind, shell::OpenCatalogue& catalogue);
    ~ListWindowWidget() override;

    ListWindowState& state() { return state_; }
    const ListWindowState& state() const { return state_; }

    bool command(int id) override;
    shell::MenuState menuState(const shell::ProgramState& program) const override;
    void activate(bool active) override;
    shell::WindowStatus windowStatus() const override;
    QString accessibleListName() const override;
    std::vector<shell::AccessibleRow> accessibleRows() const override;
    void catalogueChanged() override;
    void noteBeforeChange() override;
    void followChange(const store::ChangeOutcome& outcome) override;
    std::string placementOptions() const override;
    void applyPlacementOptions(const std::string& text) override;
    std::unique_ptr<shell::ListPrinter> listPrinter(bool onlySelected) override;

    // The menu of the right mouse button over a row: Undo and Redo, Copy and
    // the commands that rename, merge or delete across the catalogue, enabled
    // as in the Edit menu; each sends its command to the frame. A press on a row that
    // is not selected selects it first. The caller owns the menu.
    QMenu* contextMenu(const QPoint& pos);

  protected:
    void paintClient(QPainter& painter, const QRect& exposed) override;
    void sizeClient(const QSize& size) override;
    void vScroll(shell::ScrollCode code, int thumb) override;
    void clientPress(const QPoint& pos, Qt::KeyboardModifiers modifiers) override;
    void keyDown(int key, Qt::KeyboardModifiers modifiers) override;
    // Type-to-find: the characters typed within a second of each other go
    // to the first entry whose name begins with them (FindTyped). A blank
    // belongs to a name while a search runs; otherwise it is Space.
    bool textTyped(const QString& text) override;
    QPoint cursorPoint() const override;

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Runs `work` with the window's keywords or locations in the store.
    template <class Work>
    auto withCatalogue(Work&& work);
    // Rename, merge or delete keywords, rename a location: their dialogs.
    // False for other commands.
    bool tidyCommand(int id);

    const ListKind& kind_;
    ListWindowState state_;
    QString typed_;  // what type-to-find looks for
    QElapsedTimer lastTyped_;
    ListPlace place_;  // noted before a change of the catalogue
};

}  // namespace lists::qt
