/*
 * Works on paths as plain strings, without touching the file system: appends an extension where
 * the file name has none, and turns UTF-8 paths into code page 1252 text.
 */
#include "platform/PathText.h"

#include "platform/Cp1252.h"

namespace platform {

namespace {

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        if (i + extra >= text.size() && extra > 0)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace

// The search starts after the first character of the name, so a leading dot does not count:
// "/home/.profile" and "a.b/c" have no extension, "notes." has one.
bool HasExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    return path.find('.', nameStart + 1) != std::string_view::npos;
}

std::string WithDefaultExtension(std::string_view path, std::string_view extension) {
    std::string result(path);
    if (!HasExtension(path))
        result += extension;
    return result;
}

// A path that fails the UTF-8 test is returned byte for byte. Otherwise characters outside the
// code page become '?', so the result may no longer name the file.
std::string PathForText(std::string_view path) {
    if (!IsUtf8(path))
        return std::string(path);
    std::string out;
    Utf8ToCp1252(path, &out);
    return out;
}

}  // namespace platform
