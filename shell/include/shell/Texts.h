// String-table texts (code page 1252) as the widgets show them.
#pragma once

#include <QString>
#include <initializer_list>

#include "platform/TextFormat.h"

namespace shell {

// Text `id`; empty (after the out-of-memory box) when it cannot be loaded.
QString Text(int id);
// Text `id` with its %s, %d and %u fields filled in.
QString Text(int id, std::initializer_list<platform::TextArg> args);

}  // namespace shell
