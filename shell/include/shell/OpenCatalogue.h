// One open catalogue: its database slot, its path, its file set and its three
// windows. The frame's open path makes one when a catalogue opens and the
// Application keeps it until the catalogue closes. Destroying it destroys the
// windows (location, keyword, then article) and then closes the files, so the
// order of the teardown follows from what owns what.
#pragma once

#include <QPointer>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "shell/WindowKind.h"
#include "store/Catalogue.h"
#include "store/History.h"

namespace store {
class SortedArticles;
}  // namespace store
namespace query {
class Finder;
}

namespace shell {

class CatalogueWindow;

class OpenCatalogue : private store::HistoryObserver {
  public:
    // Takes over the store's handle of the catalogue's files, which closes
    // them when the catalogue goes. Its path is the file system's name of the
    // file (its own bytes, made absolute).
    explicit OpenCatalogue(std::unique_ptr<store::Catalogue> files);
    ~OpenCatalogue();
    OpenCatalogue(const OpenCatalogue&) = delete;
    OpenCatalogue& operator=(const OpenCatalogue&) = delete;

    int slot() const { return files_->slot(); }
    // The first of the slot's twelve file numbers.
    int nBaseFile() const { return files_->baseFile(); }
    const std::string& path() const { return files_->path(); }
    // The store's handle of the files.
    store::Catalogue& files() const { return *files_; }

    // The window of a kind, or nullptr (before it is made, or once gone).
    CatalogueWindow* window(WindowKind kind) const;
    // The windows that exist, in the order they are made: location, keyword,
    // article.
    std::vector<CatalogueWindow*> windows() const;
    // The open path hands each window over once it is made; the catalogue
    // destroys it when it goes.
    void setWindow(WindowKind kind, CatalogueWindow* window);
    // Destroys the windows made so far (the open path undoing itself).
    void destroyWindows();

    // Whether every window agrees to close: location, article, keyword.
    bool mayClose() const;

    // Articles were added through `source` past the undo history (an
    // import): every other window keeps its place and is repainted.
    void catalogueChanged(CatalogueWindow* source);

    // The undo history: every change made while the catalogue is open goes
    // through it (History::make). It tells the windows before and after each
    // change, and they follow their articles, keywords and locations.
    store::History& history() const { return *history_; }
    // Finds the catalogue's articles by any word (the filter box, queries,
    // saved searches); made on first use, its word index kept up to date
    // with every change and kept on disk when the catalogue closes.
    query::Finder& finder();
    // Edit > Undo and Redo: the newest step taken back or made again.
    void undo();
    void redo();

    // The articles in the article window's orders, kept while the catalogue
    // is open (made on first use, following every change).
    store::SortedArticles& sorted() const { return *sorted_; }

  private:
    void aboutToChange() override;
    void changed(const store::ChangeOutcome& outcome) override;

    // Closes the files when the catalogue goes, after the windows (members
    // go in the reverse order of their declaration).
    std::unique_ptr<store::Catalogue> files_;
    std::unique_ptr<store::History> history_;
    std::unique_ptr<store::SortedArticles> sorted_;
    std::array<QPointer<CatalogueWindow>, 3> windows_;
    // Outlives the files' closing (the destructor closes them first), so
    // that the index is kept.
    std::unique_ptr<query::Finder> finder_;
};

}  // namespace shell
