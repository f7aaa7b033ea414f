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

}  // namespace platform
