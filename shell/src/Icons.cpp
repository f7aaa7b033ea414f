#include "shell/Icons.h"

#include <QFile>
#include <QString>

namespace shell {

QIcon ShellIcon(IconName name) {
    // The shipped icon files (resources/icons), compiled in as a resource;
    // the program's own icon is the one the desktop menu shows.
    const char* file = "tabrix";
    switch (name) {
        case IconName::Tabrix:
            break;
        case IconName::Article:
            file = "article";
            break;
        case IconName::Location:
            file = "location";
            break;
        case IconName::Keyword:
            file = "keyword";
            break;
    }
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(file)).arg(size);
        if (QFile::exists(path)) {
            icon.addFile(path, QSize(size, size));
        }
    }
    return icon;
}

}  // namespace shell
