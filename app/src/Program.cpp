#include "app/Program.h"

#include "articles/RegisterWindows.h"
#include "lists/RegisterWindows.h"

namespace app {

void RegisterWindowKinds() {
    articles::RegisterWindows();
    lists::RegisterWindows();
}

}  // namespace app
