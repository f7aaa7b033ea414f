// The string table: every user-visible text of the programs under its number.
// The texts are code page 1252 bytes, compiled into the programs from
// resources/strings.inc; resources/StringIds.h names the ids that code uses.
#pragma once

namespace resources {

// The text with this id, or nullptr when the table has none. The text is a
// NUL-terminated static string that lives as long as the program. Lookup is a
// binary search over the table, which is sorted by id at compile time.
const char* FindString(int id);

}  // namespace resources
