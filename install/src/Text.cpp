#include "install/Text.h"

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

}  // namespace install
