/*
 * Runs the article, list, printing and runs modules' own registration in turn, keeping no state
 * itself.
 */
#include "app/Program.h"

#include "articles/RegisterWindows.h"
#include "lists/RegisterWindows.h"
#include "print/Printing.h"
#include "runs/RunsWindow.h"

namespace app {

void RegisterWindowKinds() {
    articles::RegisterWindows();
    lists::RegisterWindows();
    print::qt::RegisterPrinting();
    runs::qt::RegisterRuns();
}

}  // namespace app
