// The article window: the shell's catalogue window with the article window
// logic plugged into its hooks. It owns the window's state block.
#pragma once

#include <QTimer>
#include <span>

#include "articles/ArticleFilter.h"
#include "articles/ArticleWindow.h"
#include "articles/ArticleWindowState.h"
#include "shell/CatalogueWindow.h"

class QLineEdit;

namespace articles::qt {

class ArticleWindowWidget : public shell::CatalogueWindow {
  public:
    explicit ArticleWindowWidget(shell::OpenCatalogue& catalogue);
    ~ArticleWindowWidget() override;

    ArticleWindowState& state() { return state_; }
    const ArticleWindowState& state() const { return state_; }

    // Shows a set of articles (the filter box's, a query's, a search's) as
    // the window's result, in the window's order, from its first article
    // with nothing selected; an empty set shows the whole catalogue
    // (ShowArticleSet). While the filter box holds words, they narrow it.
    void showArticles(std::span<const store::RecPos> articles);

    // The filter box (object name "filterBox") above the list, and its
    // logic. Typing applies the box after `filterDelay()` ms of quiet;
    // applyFilterNow() applies it at once.
    QLineEdit* filterBox() const { return filterBox_; }
    const ArticleFilter& filter() const { return filter_; }
    void setFilterDelay(int ms) { filterTimer_.setInterval(ms); }
    int filterDelay() const { return filterTimer_.interval(); }
    void applyFilterNow();
    // A search, a query or a saved search put a new result into the window:
    // the filter now narrows that (and narrows it at once when it holds
    // words).
    void resultReplaced();
    // The saved searches of the catalogue on the Search menu, as they are
    // now.
    void updateSavedSearchMenu();

    bool command(int id) override;
    bool queryClose() override;
    shell::MenuState menuState(const shell::ProgramState& program) const override;
    void activate(bool active) override;
    void catalogueChanged() override;
    void noteBeforeChange() override;
    void followChange(const store::ChangeOutcome& outcome) override;
    // The editor stored the article at `position`: it is selected and in
    // view (ShowStoredArticle).
    void showStoredArticle(store::RecPos position);
    shell::WindowStatus windowStatus() const override;
    QString accessibleListName() const override;
    std::vector<shell::AccessibleRow> accessibleRows() const override;
    std::string placementOptions() const override;
    void applyPlacementOptions(const std::string& text) override;
    std::unique_ptr<shell::ListPrinter> listPrinter(bool onlySelected) override;
    // The list shows its selection while the filter box has the keyboard
    // too: what is typed there chooses what is selected.
    bool clientHasFocus() const override;

  protected:
    void paintClient(QPainter& painter, const QRect& exposed) override;
    void sizeClient(const QSize& size) override;
    void vScroll(shell::ScrollCode code, int thumb) override;
    void clientPress(const QPoint& pos, Qt::KeyboardModifiers modifiers) override;
    void clientDoubleClick(const QPoint& pos, Qt::KeyboardModifiers modifiers) override;
    void clientContextPress(const QPoint& pos) override;
    void keyDown(int key, Qt::KeyboardModifiers modifiers) override;
    QPoint cursorPoint() const override;
    int wheelStepsPerNotch() const override;
    int wheelPixelsPerStep() const override;

  private:
    // Esc in the box, Display All: the box empties and narrows nothing.
    void clearFilter();
    void saveSearch();
    void deleteSavedSearch();
    void runSavedSearch(std::size_t index);

    ArticleWindowState state_;
    ArticleFilter filter_;
    QLineEdit* filterBox_ = nullptr;
    QTimer filterTimer_;
    QMetaObject::Connection focusWatch_;  // the filter box's focus, drawn in the list
    ArticlePlace place_;                  // noted before a change of the catalogue
    // The last press was a help-mode click (its double click opens nothing).
    bool pressShowedHelp_ = false;
};

}  // namespace articles::qt
