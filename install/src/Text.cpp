/*
 * Looks up install texts by id as UTF-8, empty for an unknown id, and fills in their arguments.
 */
#include "install/Text.h"

#include "platform/Cp1252.h"
#include "resources/StringTable.h"

namespace install {

std::string InstallText(int id) {
    const char* text = resources::FindString(id);
    return text ? platform::Cp1252ToUtf8(text) : std::string();
}

std::string FormatInstallText(int id, std::initializer_list<platform::TextArg> args) {
    // The text is converted before formatting, so the arguments are not converted with it.
    return platform::FormatText(InstallText(id), args);
}

}  // namespace install
