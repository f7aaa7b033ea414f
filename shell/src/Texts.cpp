/*
 * Looks up program texts by string id and converts them to QString for Qt code.
 */
#include "shell/Texts.h"

#include "platform/MessageBox.h"
#include "platform/qt/Cp1252Text.h"

namespace shell {

QString Text(resources::StringId id) {
    return platform::qt::FromAnsi(platform::LoadText(id));
}

QString Text(resources::StringId id, std::initializer_list<platform::TextArg> args) {
    // Arguments are filled in before the conversion, so FromAnsi decodes them too.
    return platform::qt::FromAnsi(platform::FormatTextId(id, args));
}

}  // namespace shell
