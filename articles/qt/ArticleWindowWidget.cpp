#include "ArticleWindowWidget.h"

#include "articles/RegisterWindows.h"

#include <QPainter>

#include "articles/ArticleWindow.h"
#include "platform/qt/QPainterDeviceContext.h"

namespace articles::qt {

void ShellWindowHost::notifyCatalogueChanged() {
    auto* article = dynamic_cast<shell::ArticleWindow*>(&w_);
    if (!article)
        return;
    // Handled at once, before either window paints again, so that neither
    // paints from a record that is gone.
    for (shell::CatalogueWindow* w :
         {static_cast<shell::CatalogueWindow*>(article->locationWindow()),
          static_cast<shell::CatalogueWindow*>(article->keywordWindow())}) {
        if (w) {
            w->catalogueChanged();
            w->invalidate(false);
        }
    }
}

ArticleWindowWidget::ArticleWindowWidget() : host_(*this) {}

bool ArticleWindowWidget::command(int id) {
    StoreArticleCatalogue catalogue(state().nBaseFile);
    return ArticleCommand(state(), catalogue, host_, id);
}

void ArticleWindowWidget::activate(bool active) {
    shell::ArticleWindow::activate(active);
    ActivateArticles(state(), host_, active);
}

void ArticleWindowWidget::paintClient(QPainter& painter, const QRect& exposed) {
    // Lines below the last whole line of the client area are not drawn by
    // the window logic; the background shows there.
    painter.fillRect(exposed, clientArea()->palette().color(QPalette::Base));
    platform::qt::QPainterDeviceContext dc(painter, clientArea()->palette());
    StoreArticleCatalogue catalogue(state().nBaseFile);
    PaintArticles(state(), catalogue, dc, host_);
}

void ArticleWindowWidget::sizeClient(const QSize&) {
    StoreArticleCatalogue catalogue(state().nBaseFile);
    SizeArticles(state(), catalogue, host_);
}

void ArticleWindowWidget::vScroll(shell::ScrollCode code, int thumb) {
    StoreArticleCatalogue catalogue(state().nBaseFile);
    VScrollArticles(state(), catalogue, host_, code, thumb);
}

void ArticleWindowWidget::clientPress(const QPoint& pos, Qt::KeyboardModifiers modifiers) {
    StoreArticleCatalogue catalogue(state().nBaseFile);
    ClickArticles(state(), catalogue, host_, pos.y(), (modifiers & Qt::ShiftModifier) != 0);
}

void ArticleWindowWidget::clientDoubleClick(const QPoint&, Qt::KeyboardModifiers) {
    // Opens the editor once the editor exists; the press before it has
    // already selected the article.
}

}  // namespace articles::qt

namespace articles {

void RegisterWindows() {
    shell::SetWindowFactory(shell::WindowKind::Article, [] { return new qt::ArticleWindowWidget; });
}

}  // namespace articles
