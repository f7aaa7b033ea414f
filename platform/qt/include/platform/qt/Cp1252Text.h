// The GUI's edge between catalogue text (code page 1252) and Qt's Unicode
// strings, and between file names (the file system's own bytes) and the
// strings that show them. Catalogue text is code page 1252; a path never is.
#pragma once

#include <QString>
#include <string>

namespace platform::qt {

// Code page 1252 to QString and back; characters outside the code page
// become '?' (text fields refuse such characters before it comes to that).
QString FromAnsi(const std::string& text);
std::string ToAnsi(const QString& text);

// A file name's bytes as a string to show or to hand to Qt's file classes,
// and back to the bytes the file system takes.
QString FromPath(const std::string& path);
std::string ToPath(const QString& path);

}  // namespace platform::qt
