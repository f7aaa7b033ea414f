// The frame's two commands of the magazine runs: "Magazine Runs..." for the
// active catalogue, "Show Run..." for the magazine of the location selected
// first in the active location window.
#include "lists/ListCatalogue.h"
#include "lists/ListWindowWidget.h"
#include "resources/CommandIds.h"
#include "runs/RunsWindow.h"
#include "shell/Application.h"
#include "shell/Frame.h"
#include "shell/OpenCatalogue.h"

namespace runs::qt {

namespace {

shell::CatalogueWindow* Active() {
    shell::FrameWindow* frame = shell::App().frame;
    return frame ? frame->activeCatalogueWindow() : nullptr;
}

void ShowRuns() {
    if (shell::CatalogueWindow* window = Active())
        RunsWindow::Open(window->catalogue());
}

void ShowRun() {
    auto* window = dynamic_cast<lists::qt::ListWindowWidget*>(Active());
    if (!window || window->kind() != shell::WindowKind::Location ||
        window->state().selection.empty())
        return;
    lists::StoreLocationCatalogue locations(window->catalogue().files());
    lists::ListRow row;
    if (!locations.read(window->state().selection.front(), &row))
        return;  // the read has shown its box
    RunsWindow::Open(window->catalogue(), row.name);
}

}  // namespace

void RegisterRuns() {
    shell::SetFrameCommandHandler(resources::kCmdMagazineRuns, &ShowRuns);
    shell::SetFrameCommandHandler(resources::kCmdShowRun, &ShowRun);
}

}  // namespace runs::qt
