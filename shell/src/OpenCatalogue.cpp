#include "shell/OpenCatalogue.h"

#include <QApplication>
#include <QMdiSubWindow>

#include "query/Finder.h"
#include "shell/Application.h"
#include "shell/CatalogueWindow.h"
#include "store/History.h"
#include "store/SortedArticles.h"

namespace shell {

OpenCatalogue::OpenCatalogue(std::unique_ptr<store::Catalogue> files)
    : files_(std::move(files)),
      history_(std::make_unique<store::History>(*files_)),
      sorted_(std::make_unique<store::SortedArticles>(*files_)) {
    history_->setObserver(this);
}

OpenCatalogue::~OpenCatalogue() {
    destroyWindows();
    if (finder_) {
        // The finder hears the catalogue close (and keeps its index) and
        // then stops watching it, while the handle still lives.
        files_->close();
        finder_.reset();
    }
}

query::Finder& OpenCatalogue::finder() {
    if (!finder_)
        finder_ = std::make_unique<query::Finder>(*files_);
    return *finder_;
}

CatalogueWindow* OpenCatalogue::window(WindowKind kind) const {
    return windows_[static_cast<std::size_t>(kind)];
}

std::vector<CatalogueWindow*> OpenCatalogue::windows() const {
    std::vector<CatalogueWindow*> list;
    for (WindowKind kind : {WindowKind::Location, WindowKind::Keyword, WindowKind::Article}) {
        if (CatalogueWindow* w = window(kind)) {
            list.push_back(w);
        }
    }
    return list;
}

void OpenCatalogue::setWindow(WindowKind kind, CatalogueWindow* window) {
    windows_[static_cast<std::size_t>(kind)] = window;
}

void OpenCatalogue::destroyWindows() {
    // windows() returns a separate list, so slots changed during destruction cannot disturb the
    // loop.
    for (CatalogueWindow* w : windows()) {
        QMdiSubWindow* sw = w->subWindow();
        if (sw && sw->isMinimized()) {
            sw->showNormal();
        }
        DestroyCatalogueWindow(w);
    }
    windows_.fill(nullptr);
}

bool OpenCatalogue::mayClose() const {
    for (WindowKind kind : {WindowKind::Location, WindowKind::Article, WindowKind::Keyword}) {
        // The first refusal ends the asking; empty slots never object.
        if (CatalogueWindow* w = window(kind); w && !w->queryClose()) {
            return false;
        }
    }
    return true;
}

void OpenCatalogue::catalogueChanged(CatalogueWindow* source) {
    // Handled at once, before any window paints again, so that none paints
    // from a record that is gone.
    for (CatalogueWindow* w : windows()) {
        if (w != source) {
            w->catalogueChanged();
            w->invalidate(false);
        }
    }
}

void OpenCatalogue::undo() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    history_->undo();
    QApplication::restoreOverrideCursor();
}

void OpenCatalogue::redo() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    history_->redo();
    QApplication::restoreOverrideCursor();
}

void OpenCatalogue::aboutToChange() {
    for (CatalogueWindow* w : windows()) {
        w->noteBeforeChange();
    }
}

void OpenCatalogue::changed(const store::ChangeOutcome& outcome) {
    // At once, before any window paints again, so that none paints from a
    // record that is gone.
    for (CatalogueWindow* w : windows()) {
        w->followChange(outcome);
        w->invalidate(false);
    }
}

}  // namespace shell
