// The string table: every user-visible text of the programs under its number.
// The texts are code page 1252 bytes, compiled into the programs from
// resources/strings.tsv.
#pragma once

namespace resources {

// The text with this id, or nullptr when the table has none.
const char* FindString(int id);

}  // namespace resources
