// The information box of the search dialog and of the searches that run
// without it: owned by the active window, without caption.
#pragma once

#include <string>

#include "platform/MessageBox.h"

namespace articles::detail {

inline void Inform(const std::string& text) {
    platform::MessageBoxRequest box;
    box.owner = platform::Owner::ActiveWindow;
    box.text = text;
    box.icon = platform::Icon::Information;
    platform::Messages().show(box);
}

}  // namespace articles::detail
