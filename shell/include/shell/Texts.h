// String-table texts (code page 1252) as the widgets show them.
#pragma once

#include <QString>
#include <initializer_list>

#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace shell {

// Text `id`.
QString Text(resources::StringId id);
// Text `id` with its %s, %d and %u fields filled in.
QString Text(resources::StringId id, std::initializer_list<platform::TextArg> args);

}  // namespace shell
