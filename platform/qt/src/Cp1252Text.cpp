/*
 * Converts catalogue text through UTF-8 in both directions and leaves file names to QFile's own
 * encoding, so a string must go back by the same pair of functions.
 */
#include "platform/qt/Cp1252Text.h"

#include <QFile>

#include "platform/Cp1252.h"

namespace platform::qt {

QString FromAnsi(const std::string& text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

std::string ToAnsi(const QString& text) {
    std::string out;
    Utf8ToCp1252(text.toStdString(), &out);
    return out;
}

QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace platform::qt
