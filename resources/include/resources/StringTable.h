// The string table: every user-visible text of the programs under its number.
// The texts are code page 1252 bytes, compiled into the programs from
// resources/strings.inc, which also gives each its name (resources/StringIds.h).
#pragma once

#include "resources/StringIds.h"

namespace resources {

// The text of `id`: a NUL-terminated static string that lives as long as the
// program, never null (every StringId names an entry of the table).
const char* Text(StringId id);

// The text numbered `id`, or nullptr when the table has none. For numbers
// computed at run time whose text may be missing, such as the installer's
// copy errors; a name goes through Text. Lookup is a binary search over the
// table, which is sorted by number at compile time.
const char* FindString(int id);

}  // namespace resources
