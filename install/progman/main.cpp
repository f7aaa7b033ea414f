// tabrix-progman: the Program Manager stand-in. It answers conversations on
// the application and topic "PROGMAN" and applies their commands to the
// desktop menu. It says "ready" on standard output once it listens, and ends
// on "exitprogman", SIGTERM, SIGINT or SIGHUP (taking its socket away).
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "install/DdeChannel.h"
#include "progman/ProgmanMenu.h"
#include "resources/Version.h"

namespace {

// One conversation: reads the messages of one client and answers them.
class Conversation : public QObject {
  public:
    // Takes over the socket as its child, so the deleteLater() on disconnect frees both and no
    // list of clients is needed. The menu is borrowed from main() and shared by all conversations.
    Conversation(QLocalSocket* socket, progman::ProgmanMenu& menu, QObject* parent)
        : QObject(parent), socket_(socket), menu_(menu) {
        socket_->setParent(this);
        connect(socket_, &QLocalSocket::readyRead, this, [this]() { serve(); });
        connect(socket_, &QLocalSocket::disconnected, this, [this]() { deleteLater(); });
    }

  private:
    void send(const char* text) { socket_->write(text); }

    void end() {
        socket_->flush();
        socket_->disconnectFromServer();
    }

    // Works as a two-state reader: pending_ is -1 while a line is expected, else the byte count of
    // the command block that follows. "EXECUTE 12\n" sets it to 12, and the next 12 bytes go to
    // the menu as they are. The loop is needed because one readyRead may bring several messages,
    // or only part of one.
    void serve() {
        for (;;) {
            if (pending_ >= 0) {
                // Nothing is consumed until the whole block is there; the next readyRead comes
                // back to this point with pending_ still set.
                if (socket_->bytesAvailable() < pending_)
                    return;
                std::string commands = socket_->read(pending_).toStdString();
                pending_ = -1;
                send(menu_.execute(commands) ? "ACK 1\n" : "ACK 0\n");
                // The reply has to leave before the loop ends, so it is waited for, up to a
                // second. The quit is queued and takes effect after this handler has returned.
                if (menu_.exitRequested()) {
                    socket_->flush();
                    socket_->waitForBytesWritten(1000);
                    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
                    return;
                }
                continue;
            }
            // A client that sends over 1024 bytes without a newline is cut off, so that an endless
            // line cannot fill the buffer.
            if (!socket_->canReadLine()) {
                if (socket_->bytesAvailable() > 1024)
                    end();
                return;
            }
            QByteArray line = socket_->readLine().trimmed();
            // A second INITIATE matches no branch and gets "ACK 0", as does an EXECUTE before the
            // first one.
            if (line == "INITIATE PROGMAN PROGMAN" && !initiated_) {
                initiated_ = true;
                send("ACK 1\n");
            } else if (line.startsWith("EXECUTE ") && initiated_) {
                bool ok = false;
                long long length = line.mid(8).toLongLong(&ok);
                // Without a valid length the end of the block is unknown, and its bytes would be
                // read as messages; hence the conversation ends instead of answering "ACK 0".
                if (!ok || length < 0 || length > install::kDdeMaxExecute) {
                    end();
                    return;
                }
                pending_ = length;
            } else if (line == "TERMINATE") {
                send("TERMINATE\n");
                end();
                return;
            } else {
                send("ACK 0\n");
            }
        }
    }

    QLocalSocket* socket_;
    progman::ProgmanMenu& menu_;
    long long pending_ = -1;
    bool initiated_ = false;
};

constexpr char kUsage[] =
    "usage: tabrix-progman\n"
    "       tabrix-progman --help | --version\n"
    "\n"
    "tabrix-progman answers the menu commands of tabrix-install (which starts it)\n"
    "and makes its groups and items as menu folders and desktop entries in\n"
    "$XDG_DATA_HOME/applications/tabrix-progman and $XDG_CONFIG_HOME/menus. It\n"
    "prints \"ready\" once it listens and ends when it is told to, or on SIGTERM.\n";

// A signal ends the loop, so that the server takes its socket away.
int g_signalPipe[2] = {-1, -1};

// Only write() is called, since little else is allowed in a signal handler. The byte's value is
// not read: the pipe becoming readable is what makes the notifier quit the loop.
void OnSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tabrix-progman (Tabrix) %s\n", resources::kVersionText);
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr, "tabrix-progman: unknown argument \"%s\"\n\n%s", argv[1], kUsage);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString name = QString::fromStdString(install::DdeServerName("PROGMAN", "PROGMAN"));
    // Another stand-in already answers: it serves the caller.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) {
            std::printf("ready\n");
            std::fflush(stdout);
            return 0;
        }
    }
    // A socket file left by a killed process would make listen() fail. It is removed only after
    // the probe found nobody answering, else a running server would lose its name.
    QLocalServer::removeServer(name);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(name)) {
        std::fprintf(stderr, "tabrix-progman: cannot listen on %s: %s\n", qPrintable(name),
                     qPrintable(server.errorString()));
        return 1;
    }
    // The handlers are set only once the pipe exists, so OnSignal has a valid descriptor; without
    // a pipe the signals keep their default action.
    if (::pipe(g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        for (int number : {SIGTERM, SIGINT, SIGHUP}) std::signal(number, OnSignal);
    }
    progman::ProgmanMenu menu = progman::ProgmanMenu::FromEnvironment();
    QObject::connect(&server, &QLocalServer::newConnection, [&]() {
        // One newConnection signal can stand for several waiting clients, so the queue is emptied.
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            // The check comes before a Conversation exists, so no command of another user is read.
            if (!install::PeerIsSameUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            new Conversation(socket, menu, &server);
        }
    });
    // Printed only after listen() has succeeded, and flushed because output to a pipe is buffered
    // and a waiting starter would not see it.
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
