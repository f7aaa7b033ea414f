// File names inside the program's texts. A path is the file system's own
// bytes (UTF-8 here) from end to end; the texts of messages are code page
// 1252. PathForText gives the path as such text, to be put into a message:
// letters the code page has are kept, others become '?'. Bytes that are not
// UTF-8 at all stand as they are.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string PathForText(std::string_view path);

// Whether the file name of `path` (what follows its last '/') has an
// extension: a '.' after the name's first character. A dot in a directory
// name does not count, nor does the dot that starts a hidden file's name.
bool HasExtension(std::string_view path);
// `path` with `extension` appended when its file name has none; the case of
// both is kept.
std::string WithDefaultExtension(std::string_view path, std::string_view extension);

}  // namespace platform
