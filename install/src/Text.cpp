/*
 * Fetches installer texts as UTF-8 from a Windows-1252 string table, filling in arguments where
 * given. The title comes from the current script's dialog.caption unless that is missing or empty.
 */
#include "install/Text.h"

#include "install/InfScript.h"
#include "platform/Cp1252.h"
#include "resources/StringTable.h"

namespace install {

std::string InstallText(resources::StringId id) {
    return platform::Cp1252ToUtf8(resources::Text(id));
}

std::string FormatInstallText(resources::StringId id,
                              std::initializer_list<platform::TextArg> args) {
    return platform::FormatText(InstallText(id), args);
}

std::string InstallTitle() {
    std::string caption;
    if (CurrentInfScript() && InfLookup("dialog.caption", caption) && !caption.empty())
        return caption;
    return InstallText(resources::kInstCaption);
}

}  // namespace install
