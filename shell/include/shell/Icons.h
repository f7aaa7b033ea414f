// The program's icons, from the shipped icon files: "TabrixIcon" for the
// frame and the About box, and one for each kind of catalogue window.
#pragma once

#include <QIcon>

namespace shell {

enum class IconName { Tabrix, Article, Location, Keyword };

QIcon ShellIcon(IconName name);

}  // namespace shell
