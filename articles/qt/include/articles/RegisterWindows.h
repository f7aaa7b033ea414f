// Registers the article window, with its logic, with the shell's window
// factory. The program calls it once at start-up, before any catalogue opens.
#pragma once

namespace articles {

void RegisterWindows();

}  // namespace articles
