// The drop module: files dropped from a file manager reach a widget that
// accepts them as a DropFilesEvent (platform/qt/ShellDrop.h).
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qt/ShellDrop.h"

#define TABRIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The object behind a DropFilesEvent's handle: made on the heap for one drop, read by
// DRAGQUERYFILE, deleted by DRAGFINISH.
struct Drop {
    std::vector<std::string> files;  // the file system's names, as its bytes
};

// URLs that are not local files are left out, so a drag of web links alone, or null mime data,
// gives an empty list and the filter lets the event pass.
std::vector<std::string> LocalFiles(const QMimeData* mime) {
    std::vector<std::string> files;
    if (mime && mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) {
            if (url.isLocalFile()) {
                files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
            }
        }
    }
    return files;
}

class DropFilter : public QObject {
  public:
    explicit DropFilter(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("tabrixDropFilter"));
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // Enter and move events both derive from QDropEvent, so one cast serves for the
                // two.
                auto* drag = static_cast<QDropEvent*>(event);
                if (!LocalFiles(drag->mimeData()).empty()) {
                    drag->acceptProposedAction();
                    return true;
                }
                return false;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                std::vector<std::string> files = LocalFiles(drop->mimeData());
                if (files.empty()) {
                    return false;
                }
                drop->acceptProposedAction();
                auto* handle = new Drop{std::move(files)};
                // Posted, not sent: the widget gets the files from the event loop, after this drop
                // event has returned.
                QCoreApplication::postEvent(watched, new platform::qt::DropFilesEvent(handle));
                return true;
            }
            default:
                return false;
        }
    }
};

}  // namespace

TABRIX_EXPORT void DRAGACCEPTFILES(void* widget, int accept) {
    auto* w = static_cast<QWidget*>(widget);
    auto* existing =
        w->findChild<DropFilter*>(QStringLiteral("tabrixDropFilter"), Qt::FindDirectChildrenOnly);
    if (accept) {
        if (!existing) {
            // The widget as parent frees the filter with itself; the search by name above keeps a
            // second accept from installing another.
            w->installEventFilter(new DropFilter(w));
        }
        w->setAcceptDrops(true);
    } else {
        delete existing;
        w->setAcceptDrops(false);
    }
}

// Returns the name's full length without its terminator, even when cut, so a null buffer serves to
// measure; index 0xFFFFFFFF asks for the number of files.
TABRIX_EXPORT unsigned DRAGQUERYFILE(void* drop, unsigned index, char* buffer, unsigned size) {
    const auto* d = static_cast<const Drop*>(drop);
    if (index == 0xFFFFFFFFu) {
        return static_cast<unsigned>(d->files.size());
    }
    if (index >= d->files.size()) {
        return 0;
    }
    const std::string& name = d->files[index];
    if (buffer && size > 0) {
        // One byte is kept for the terminator: with size 4, "a.dat" is stored as "a.d" and a zero,
        // and 5 is returned.
        const std::size_t n = std::min<std::size_t>(name.size(), size - 1);
        std::memcpy(buffer, name.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<unsigned>(name.size());
}

// Ends the handle's life: called once, after the last DRAGQUERYFILE on it.
TABRIX_EXPORT void DRAGFINISH(void* drop) {
    delete static_cast<Drop*>(drop);
}
