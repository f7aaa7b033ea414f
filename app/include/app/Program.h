// The program as it is put together: the shell with the article, keyword and
// location windows.
#pragma once

namespace app {

// Registers the three kinds of catalogue window and printing (the frame's
// Page Setup, Print and Print Preview) with the shell. Called once at
// start-up (and by the tests that run the whole program), before any
// catalogue opens.
void RegisterWindowKinds();

}  // namespace app
