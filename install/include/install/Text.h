// The installer's texts. Everything the installer handles is UTF-8: the
// script, paths and the texts it shows. The string table holds code page
// 1252, converted here.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace install {

// String `id` of the table as UTF-8.
std::string InstallText(resources::StringId id);
// The same with its %s and %d fields filled in.
std::string FormatInstallText(resources::StringId id,
                              std::initializer_list<platform::TextArg> args);
// The one title of the installer's dialogs and boxes: the [dialog] caption
// of the script in use, else "Tabrix Setup".
std::string InstallTitle();

}  // namespace install
