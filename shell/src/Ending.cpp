#include "shell/Ending.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "platform/Cp1252.h"
#include "platform/EndSignals.h"
#include "shell/Application.h"
#include "shell/Database.h"
#include "shell/Frame.h"
#include "shell/OpenCatalogue.h"
#include "store/Catalogue.h"

namespace shell {

namespace {

// How long E2 and E3 wait before they are tried again.
constexpr int kRetryMs = 10;

// E2: cancels every modal dialog that is up and closes the open menus.
// Whether there was anything to cancel: its loop has still to return.
bool CancelModal() {
    bool any = false;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        any = true;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (!dialog || !dialog->isVisible() || !dialog->isModal())
            continue;
        any = true;
        // A message box by the button that Esc presses (Cancel, No ...),
        // so that it answers as cancelled.
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box && box->escapeButton())
            box->escapeButton()->click();
        else
            dialog->reject();
    }
    return any || QApplication::activeModalWidget() != nullptr;
}

// E2 and E3, until the frame has closed.
void TryToEnd() {
    if (!HasApp() || !App().ending)
        return;
    const QPointer<FrameWindow> frame = App().frame;
    if (!frame || frame->closedForGood())
        return;
    // The frame closes from the program's own loop only: not inside a
    // dialog's loop (whose code goes on once it returns), not during
    // start-up.
    const bool cancelled = CancelModal();
    if (!cancelled && App().started && QThread::currentThread()->loopLevel() <= 1)
        frame->close();
    if (frame && !frame->closedForGood())
        QTimer::singleShot(kRetryMs, qApp, &TryToEnd);
}

void EndOnSignal(QSocketNotifier* notifier) {
    unsigned char bytes[16];
    while (::read(static_cast<int>(notifier->socket()), bytes, sizeof bytes) > 0) {
    }
    EndProgram();
}

QtMessageHandler g_previousHandler = nullptr;

// Qt's warning before it ends the program because the connection to the
// display broke (X11 and Wayland alike).
bool DisplayBroke(QtMsgType type, const QString& text) {
    return type != QtDebugMsg && type != QtInfoMsg &&
           text.contains(QLatin1String("connection broke"));
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_previousHandler)
        g_previousHandler(type, context, text);
    if (!DisplayBroke(type, text) || !HasApp() || QThread::currentThread() != qApp->thread())
        return;
    // A commit being written is left to the journal: the handler is half way.
    if (store::WhileCommitting::Writing())
        return;
    Application& app = App();
    if (app.frame)
        SaveWindowPlacement();
    // Each catalogue's files, without its windows (nothing can be drawn
    // any more): a change that runs is undone, the update flags are cleared.
    for (OpenCatalogue* catalogue : app.catalogues()) catalogue->files().close();
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace

EndSignalWatcher::EndSignalWatcher() {
    if (!platform::InstallEndSignals())
        return;
    notifier_ = std::make_unique<QSocketNotifier>(platform::EndSignalFd(), QSocketNotifier::Read);
    QSocketNotifier* notifier = notifier_.get();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier] { EndOnSignal(notifier); });
}

EndSignalWatcher::~EndSignalWatcher() = default;

void EndProgram() {
    if (!HasApp() || App().ending)
        return;
    App().ending = true;
    TryToEnd();
}

bool Ending() {
    return platform::EndSignal() != 0 || (HasApp() && App().ending);
}

platform::Answer EndingMessageBoxes::show(const platform::MessageBoxRequest& request) {
    if (!Ending())
        return shown_.show(request);
    const platform::Answer answer = platform::CancelAnswer(request);
    std::string line;
    if (!request.caption.empty())
        line = platform::Cp1252ToUtf8(request.caption) + ": ";
    line += platform::Cp1252ToUtf8(request.text);
    if (request.buttons != platform::Buttons::Ok)
        line += std::string(" [answered ") + platform::AnswerName(answer) + "]";
    std::fprintf(stderr, "%s\n", line.c_str());
    return answer;
}

DisplayLossGuard::DisplayLossGuard() {
    g_previousHandler = qInstallMessageHandler(&OnQtMessage);
}

DisplayLossGuard::~DisplayLossGuard() {
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
}

}  // namespace shell
