/*
 * Keeps one program-wide state object, created on first use and resettable.
 */
#include "shell/Globals.h"

namespace shell {

AppGlobals& App() {
    static AppGlobals globals;
    return globals;
}

void ResetApp() {
    App() = AppGlobals{};
}

}  // namespace shell
