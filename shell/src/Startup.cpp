#include "shell/Startup.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMdiArea>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <memory>

#include "display/Regional.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/qt/Cp1252Text.h"
#include "platform/qt/QtMessageBox.h"
#include "recordlists/RecordList.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
#include "shell/Database.h"
#include "shell/Dialogs.h"
#include "shell/Ending.h"
#include "shell/Frame.h"
#include "shell/Help.h"
#include "shell/Modules.h"
#include "shell/Settings.h"
#include "shell/Workspace.h"
#include "store/FileHandler.h"

#include <sys/socket.h>
#include <unistd.h>

namespace shell {

namespace {

std::unique_ptr<QLocalServer>& Server() {
    static std::unique_ptr<QLocalServer> server;
    return server;
}

// The one-copy server of this display and session.
QString ServerName() {
    auto env = [](const char* name) { return qEnvironmentVariable(name).toStdString(); };
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const std::string name = OneCopyServerName(::getuid(), env("DISPLAY"), env("WAYLAND_DISPLAY"),
                                               env("XDG_SESSION_ID"));
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        return runtime + QLatin1Char('/') + QString::fromStdString(name);
    }
    return QString::fromStdString(name);
}

// What a second copy sends the first: a version line, then each catalogue
// named on its command line, made absolute in its own directory and closed by
// a NUL (a file name may hold any other byte). The first copy opens them, in
// order, and comes to the top. A message longer than this is refused.
constexpr char kHandOverHeader[] = "TABRIX-OPEN 1\n";
constexpr qint64 kMaxHandOver = 1 << 20;

QByteArray HandOverMessage(const std::vector<std::string>& files) {
    QByteArray message(kHandOverHeader);
    for (const std::string& file : files) {
        std::string path = file;
        if (path.front() != '/') {
            path = platform::qt::ToPath(
                QDir::current().absoluteFilePath(platform::qt::FromPath(file)));
        }
        message.append(path.data(), static_cast<qsizetype>(path.size()));
        message.append('\0');
    }
    return message;
}

// The catalogues of a second copy's message; none when it is not one.
std::vector<std::string> HandedOverFiles(const QByteArray& message) {
    std::vector<std::string> files;
    if (!message.startsWith(kHandOverHeader)) {
        return files;
    }
    qsizetype start = static_cast<qsizetype>(sizeof kHandOverHeader - 1);
    while (start < message.size()) {
        const qsizetype end = message.indexOf('\0', start);
        if (end < 0) {
            break;  // a name cut short is no name
        }
        if (end > start) {
            files.emplace_back(message.constData() + start, static_cast<std::size_t>(end - start));
        }
        start = end + 1;
    }
    return files;
}

void BringFrameToTop() {
    if (FrameWindow* frame = App().frame) {
        if (frame->isMinimized()) {
            frame->showNormal();
        }
        frame->raise();
        frame->activateWindow();
    }
}

// Only a copy of the same user may hand over files (the socket's rights
// say so already; the peer's credentials make sure).
bool PeerIsSameUser(const QLocalSocket* client) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    return ::getsockopt(static_cast<int>(client->socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                        &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}

// A second copy has connected: read its message until it hangs up, then open
// what it named and come to the top.
void ServeSecondCopy(QLocalSocket* client) {
    if (!PeerIsSameUser(client)) {
        client->abort();
        client->deleteLater();
        return;
    }
    // What came so far stays with the socket (and goes with it).
    auto receive = [client] {
        QByteArray received = client->property("handOver").toByteArray();
        received.append(client->readAll());
        client->setProperty("handOver", received);
        return received;
    };
    QObject::connect(client, &QLocalSocket::readyRead, client, [client, receive] {
        if (receive().size() > kMaxHandOver) {
            client->abort();
        }
    });
    QObject::connect(client, &QLocalSocket::disconnected, client, [client, receive] {
        const QByteArray received = receive();
        client->deleteLater();
        const std::vector<std::string> files = received.size() <= kMaxHandOver
                                                   ? HandedOverFiles(received)
                                                   : std::vector<std::string>{};
        // After the socket's own work, so that the boxes an open may show
        // run in the loop of their own.
        QTimer::singleShot(0, [files] {
            BringFrameToTop();
            for (const std::string& file : files) {
                if (HasApp() && App().frame) {
                    OpenDatabase(false, file, -1);
                }
            }
        });
    });
}

// True when this is the only copy. Otherwise the running copy has been
// handed the catalogues of this copy's command line and told to come to the
// top.
bool ClaimSingleInstance(const std::vector<std::string>& files) {
    const QString name = ServerName();
    {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(1000)) {
            socket.write(HandOverMessage(files));
            socket.flush();
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(1000)) {
            }
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState) {
                socket.waitForDisconnected(1000);
            }
            return false;
        }
    }
    QLocalServer::removeServer(name);  // a server left by a copy that ended abruptly
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        return true;  // no guard, but the program still runs
    }
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [s = server.get()] {
        while (QLocalSocket* client = s->nextPendingConnection()) {
            ServeSecondCopy(client);
        }
    });
    Server() = std::move(server);
    return true;
}

std::function<void(ModuleLoad)>& DefaultPrinterReader() {
    static std::function<void(ModuleLoad)> reader;
    return reader;
}

void Fail(FrameWindow* frame) {
    delete frame;
    store::StopFileHandler();
    UnloadModules();
    Server().reset();
}

}  // namespace

void SetDefaultPrinterReader(std::function<void(ModuleLoad commonDialogs)> reader) {
    DefaultPrinterReader() = std::move(reader);
}

std::string OneCopyServerName(unsigned uid, const std::string& display,
                              const std::string& waylandDisplay, const std::string& session) {
    // ":0" and ":0.0" are one display (the screen number does not count).
    std::string x = display;
    const std::size_t colon = x.rfind(':');
    if (const std::size_t dot = x.rfind('.');
        colon != std::string::npos && dot != std::string::npos && dot > colon)
        x.resize(dot);
    const QByteArray where = QByteArray::fromStdString(x + '\n' + waylandDisplay + '\n' + session);
    const QByteArray hash =
        QCryptographicHash::hash(where, QCryptographicHash::Sha1).toHex().left(12);
    return "TabrixFrameWnd-" + std::to_string(uid) + '-' + hash.toStdString();
}

bool StartTabrix(const StartOptions& options) {
    ClearHelpLog();
    Application& app = App();
    app.programPath = QCoreApplication::applicationFilePath().toStdString();
    app.programDir = QCoreApplication::applicationDirPath().toStdString();

    if (options.singleInstance && !ClaimSingleInstance(options.files)) {
        return false;
    }
    display::ReadRegionalSettings();

    app.programName = platform::LoadText(resources::kProgramName);
    app.noMemoryText = platform::LoadText(resources::kNoMemoryText);

    const std::string moduleDir = options.moduleDir.empty() ? app.programDir : options.moduleDir;
    app.shellLibrary = LoadDropModule(moduleDir) == ModuleLoad::Loaded;

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(640, 480);
    Settings& settings = AppSettings();
    ReadSettings(settings, app.programDir, screenSize.width(), screenSize.height());
    const Preferences& prefs = settings.prefs;

    // Where the frame goes.
    bool frameMaximized = false;
    bool frameMinimized = false;
    std::optional<QRect> frameRect;
    // Without a remembered rectangle (a new user) the frame takes the
    // default place.
    std::string text = platform::GetPrivateProfileString(kWinPosSection, kWindowMainKey, "",
                                                         settings.iniFile.c_str());
    if (prefs.rememberWinPos && !text.empty()) {
        text = text.substr(0, 255);
        const Placement p = ReadPlacement(text, screenSize.width(), screenSize.height());
        if (p.maximized()) {
            frameMaximized = true;
        } else if (p.minimized()) {
            frameMinimized = true;
        } else {
            frameRect = QRect(p.left, p.top, p.right - p.left, p.bottom - p.top);
        }
    }

    auto* frame = new FrameWindow;
    if (frameRect) {
        frame->setGeometry(*frameRect);
    }
    // The default size, a scaled-up screen or a rectangle remembered on a
    // larger screen must not leave the frame's edges out of reach.
    KeepOnScreen(frame);

    // The file handler.
    if (!store::StartFileHandler().ok()) {
        Fail(frame);
        return false;
    }
    store::SetCacheSize(settings.cacheSizeMB);

    // The common dialogs, and the default printer (the printing module reads
    // it from the common print dialog or from WIN.INI).
    const ModuleLoad commonDialogs = LoadCommonDialogModule(moduleDir);
    app.commonDialogs = commonDialogs == ModuleLoad::Loaded;
    if (DefaultPrinterReader()) {
        DefaultPrinterReader()(commonDialogs);
    }

    std::string extension = platform::LoadText(resources::kHelpFileExtension);
    // The help file lies beside the program under its name with ".hlp"
    // (file names are case-sensitive here).
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    app.helpFile = HelpFileFor(app.programPath, extension);

    if (options.showMinimized) {
        frame->showMinimized();
    } else if (options.showMaximized) {
        frame->showMaximized();
    } else {
        frame->show();
    }
    if (frameMaximized) {
        frame->showMaximized();
    } else if (frameMinimized) {
        frame->showMinimized();
    } else if (prefs.maxMainWin) {
        frame->showMaximized();
    }
    frame->mdiArea()->setFocus();
    // Once the window manager has put its title bar and borders around the
    // frame, they must fit as well.
    KeepOnScreenWhenDecorated(frame);

    app.maximizeAtStart = nullptr;
    if (prefs.rememberWinPos) {
        for (int i = 0; i < store::kMaxCatalogues; ++i) {
            const std::string name = platform::GetPrivateProfileString(
                kWinPosSection, DatabaseKey(i).c_str(), "", settings.iniFile.c_str());
            if (!name.empty()) {
                OpenDatabase(false, name, i);
            }
        }
        ApplyWindowOrder(platform::GetPrivateProfileString(kWinPosSection, kWindowOrderKey, "",
                                                           settings.iniFile.c_str()));
    }
    if (app.maximizeAtStart) {
        app.maximizeAtStart->maximize();
        app.maximizeAtStart = nullptr;
    }
    for (const std::string& file : options.files) {
        OpenDatabase(false, file, -1);
    }
    InstallDialogHelpHook();
    app.started = true;
    return true;
}

void ShutdownTabrix() {
    RemoveDialogHelpHook();
    UnloadModules();
    Application& app = App();
    app.closeAll();
    delete app.frame;  // normally closed already
    app.frame = nullptr;
    WinHelp(HelpCommand::Quit);
    app.printerDevice.clear();
    app.printerDriver.clear();
    app.printerPort.clear();
    store::StopFileHandler();
    Server().reset();
    // Every record list must have been freed by its owner.
    recordlists::ListAssertReleased();
}

int RunTabrix(QApplication& application, const StartOptions& options) {
    Application program;
    platform::qt::QtMessageBoxService boxes([](platform::Owner owner) -> QWidget* {
        FrameWindow* frame = App().frame;
        switch (owner) {
            case platform::Owner::MdiClient:
                return frame ? static_cast<QWidget*>(frame->mdiArea()) : nullptr;
            case platform::Owner::Frame:
            case platform::Owner::SystemModal:
                return frame;
            case platform::Owner::ActiveWindow:
                return QApplication::activeWindow() ? QApplication::activeWindow() : frame;
            case platform::Owner::None:
                break;
        }
        return nullptr;
    });
    // While the program ends without questions its boxes are not shown.
    EndingMessageBoxes whileEnding(boxes);
    platform::SetMessageBoxService(&whileEnding);
    application.setQuitOnLastWindowClosed(false);
    // SIGTERM, SIGINT and SIGHUP end the program as Exit does, from here on
    // (a question of the start-up included); the display going away closes
    // the catalogues before Qt ends the program.
    const EndSignalWatcher endSignals;
    const DisplayLossGuard displayLoss;
    if (!StartTabrix(options)) {
        platform::SetMessageBoxService(nullptr);
        return 0;
    }
    QObject::connect(App().frame, &FrameWindow::closedForGoodSignal, &application,
                     [] { QCoreApplication::exit(0); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [](QSessionManager& manager) {
                         // The desktop session is ending: save and close, or refuse.
                         if (App().frame && !App().frame->prepareToClose()) {
                             manager.cancel();
                         }
                     });
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &application,
                     [](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) {
                             store::ActivateCtreeGlobals();
                         }
                     });
    const int code = application.exec();
    ShutdownTabrix();
    platform::SetMessageBoxService(nullptr);
    return code;
}

}  // namespace shell
