// Registers the keyword and location windows, with their logic, with the
// shell's window factory. The program calls it once at start-up, before any
// catalogue opens.
#pragma once

namespace lists {

void RegisterWindows();

}  // namespace lists
