/*
 * Keeps the single running Application reachable through a global pointer, and holds the table of
 * open catalogues, each at the index of its own slot. The constructor sets the pointer and the
 * destructor clears it, so App() may be called only between the two. Lookups by slot, path or
 * window index all read that one table. A second table holds the modeless dialogs with the window
 * that owns each; closing a catalogue goes through it first, so the dialogs are told to close
 * while their catalogue still exists.
 */
#include "shell/Application.h"

#include <QFileInfo>
#include <QWidget>

#include "platform/Assert.h"
#include "platform/qt/Cp1252Text.h"
#include "shell/CatalogueWindow.h"
#include "shell/Frame.h"
#include "shell/OpenCatalogue.h"
#include "store/History.h"

namespace shell {

namespace {

Application* g_current = nullptr;

// The same file whatever the name: the canonical path when the file exists,
// else the absolute one.
QString SameFile(const std::string& path) {
    const QFileInfo info(platform::qt::FromPath(path));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

Application::Application() {
    TABRIX_ASSERT(g_current == nullptr);
    g_current = this;
}

Application::~Application() {
    // The catalogues go while g_current is still set, so code that runs during their closing can
    // still call App().
    closeAll();
    g_current = nullptr;
}

Application& App() {
    TABRIX_ASSERT(g_current != nullptr);
    return *g_current;
}

bool HasApp() {
    return g_current != nullptr;
}

OpenCatalogue* Application::catalogue(int slot) const {
    if (slot < 0 || slot >= store::kMaxCatalogues) {
        return nullptr;
    }
    return catalogues_[static_cast<std::size_t>(slot)].get();
}

int Application::freeSlot() const {
    for (int s = 0; s < store::kMaxCatalogues; ++s) {
        if (!catalogues_[static_cast<std::size_t>(s)]) {
            return s;
        }
    }
    // All slots are taken. The caller has to test for -1 before it uses the result as a slot.
    return -1;
}

std::vector<OpenCatalogue*> Application::catalogues() const {
    std::vector<OpenCatalogue*> list;
    for (const auto& c : catalogues_) {
        if (c) {
            list.push_back(c.get());
        }
    }
    return list;
}

OpenCatalogue& Application::adopt(std::unique_ptr<OpenCatalogue> catalogue) {
    auto& place = catalogues_[static_cast<std::size_t>(catalogue->slot())];
    // A slot must be emptied before it is filled again; its number is used as an index here
    // without a range check.
    TABRIX_ASSERT(!place);
    place = std::move(catalogue);
    return *place;
}

void Application::close(OpenCatalogue& catalogue) {
    // The modeless dialogs of the closing catalogue close with it.
    for (Modeless& m : modeless_) {
        if (m.owner && &m.owner->catalogue() == &catalogue) {
            // The pointer is copied and the entry cleared before close(), so whatever runs while
            // the dialog closes already finds it gone from the table.
            QPointer<QWidget> dialog = m.dialog;
            m = Modeless{};
            if (dialog) {
                dialog->close();
            }
        }
    }
    for (auto& c : catalogues_) {
        if (c.get() == &catalogue) {
            c.reset();
        }
    }
}

void Application::closeAll() {
    for (auto& c : catalogues_) {
        if (c) {
            // close() empties this entry but leaves the table's size alone, so the loop can go on
            // over it.
            close(*c);
        }
    }
}

OpenCatalogue* Application::findCatalogue(const std::string& path) const {
    const QString wanted = SameFile(path);
    for (const auto& c : catalogues_) {
        // Both sides are resolved on each lookup, so a link and the file it points to count as one
        // catalogue.
        if (c && SameFile(c->path()) == wanted) {
            return c.get();
        }
    }
    return nullptr;
}

CatalogueWindow* Application::windowAt(int index) const {
    if (index < 0 || index >= kWindowTableSize) {
        return nullptr;
    }
    // Window indexes run through three kinds per slot: index 7 is slot 7 / 3 = 2 and kind 7 % 3 =
    // 1.
    const OpenCatalogue* c = catalogue(index / 3);
    return c ? c->window(static_cast<WindowKind>(index % 3)) : nullptr;
}

void Application::setModeless(ModelessKind kind, QWidget* dialog, CatalogueWindow* owner) {
    // Without a dialog the owner is dropped too, so a cleared entry cannot tie a window to
    // nothing.
    modeless_[static_cast<std::size_t>(kind)] = Modeless{dialog, dialog ? owner : nullptr};
    if (frame) {
        frame->updateMenus();
    }
}

QWidget* Application::modeless(ModelessKind kind) const {
    return modeless_[static_cast<std::size_t>(kind)].dialog;
}

CatalogueWindow* Application::modelessOwner(ModelessKind kind) const {
    const Modeless& m = modeless_[static_cast<std::size_t>(kind)];
    return m.dialog ? m.owner.data() : nullptr;
}

ProgramState Application::programState(const OpenCatalogue* active) const {
    ProgramState state;
    state.editorOpen = modeless(ModelessKind::Editor) != nullptr;
    state.searchDialogOpen = modeless(ModelessKind::Search) != nullptr;
    if (active) {
        state.canUndo = active->history().canUndo();
        state.canRedo = active->history().canRedo();
        state.readOnly = active->files().readOnly();
    }
    return state;
}

}  // namespace shell
