// tabrix-progman: the Program Manager stand-in. It answers conversations on
// the application and topic "PROGMAN" and applies their commands to the
// desktop menu. It says "ready" on standard output once it listens, and ends
// on "exitprogman".
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "install/DdeChannel.h"
#include "progman/ProgmanMenu.h"

namespace {

// One conversation: reads the messages of one client and answers them.
class Conversation : public QObject {
  public:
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

    void serve() {
        for (;;) {
            if (pending_ >= 0) {
                if (socket_->bytesAvailable() < pending_)
                    return;
                std::string commands = socket_->read(pending_).toStdString();
                pending_ = -1;
                send(menu_.execute(commands) ? "ACK 1\n" : "ACK 0\n");
                if (menu_.exitRequested()) {
                    socket_->flush();
                    socket_->waitForBytesWritten(1000);
                    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
                    return;
                }
                continue;
            }
            if (!socket_->canReadLine()) {
                if (socket_->bytesAvailable() > 1024)
                    end();
                return;
            }
            QByteArray line = socket_->readLine().trimmed();
            if (line == "INITIATE PROGMAN PROGMAN" && !initiated_) {
                initiated_ = true;
                send("ACK 1\n");
            } else if (line.startsWith("EXECUTE ") && initiated_) {
                bool ok = false;
                long long length = line.mid(8).toLongLong(&ok);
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

}  // namespace

int main(int argc, char** argv) {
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
    QLocalServer::removeServer(name);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(name)) {
        std::fprintf(stderr, "tabrix-progman: cannot listen on %s: %s\n", qPrintable(name),
                     qPrintable(server.errorString()));
        return 1;
    }
    progman::ProgmanMenu menu = progman::ProgmanMenu::FromEnvironment();
    QObject::connect(&server, &QLocalServer::newConnection, [&]() {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            if (!install::PeerIsSameUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            new Conversation(socket, menu, &server);
        }
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
