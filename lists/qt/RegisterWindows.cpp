/*
 * Gives the shell one factory for keyword windows and one for location windows, each joining a
 * shell window class with its store catalogue and list kind.
 */
#include "lists/RegisterWindows.h"

#include "ListWindowWidgets.h"

namespace lists {

using qt::ListWindowWidget;

void RegisterWindows() {
    shell::SetWindowFactory(shell::WindowKind::Keyword, [] {
        return new ListWindowWidget<shell::KeywordWindow, StoreKeywordCatalogue>(kKeywordKind);
    });
    shell::SetWindowFactory(shell::WindowKind::Location, [] {
        return new ListWindowWidget<shell::LocationWindow, StoreLocationCatalogue>(kLocationKind);
    });
}

}  // namespace lists
