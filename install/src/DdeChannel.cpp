/*
 * Holds a DDE-like conversation over a local socket: INITIATE, EXECUTE and TERMINATE go out as
 * text and are answered by one line each. A conversation starts with initiate; the socket exists
 * only while it lasts, and connected() decides whether execute and terminate do anything.
 * DdeReadLine and DdeWrite only report failure, and dropping the socket is left to their callers.
 */
#include "install/DdeChannel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <cstdlib>

namespace install {

std::string DdeServerName(const std::string& application, const std::string& topic) {
    std::string name = "tabrix-dde-" + application + "-" + topic;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(runtime) + "/" + name;
    // The temporary folder is shared between users, so the user number keeps their names apart:
    // user 1000 gets a name ending in "-1000".
    return QDir::tempPath().toStdString() + "/" + name + "-" + std::to_string(::getuid());
}

// Asks the kernel who is at the other end, since a socket's name does not prove its owner. If that
// cannot be read, the answer is false.
bool PeerIsSameUser(long long socketDescriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

bool DdeReadLine(QLocalSocket& socket, std::string& line, int timeoutMs) {
    line.clear();
    for (;;) {
        // Looked at before the connection state, so an answer that came in just before the peer
        // closed is still read.
        if (socket.canReadLine()) {
            QByteArray bytes = socket.readLine();
            if (bytes.endsWith('\n'))
                bytes.chop(1);
            line = bytes.toStdString();
            return true;
        }
        if (socket.bytesAvailable() > 1024)
            return false;  // no line is that long
        if (socket.state() != QLocalSocket::ConnectedState)
            return false;
        // The timeout applies to each wait, not to the whole line.
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
}

bool DdeWrite(QLocalSocket& socket, const std::string& bytes, int timeoutMs) {
    if (socket.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
        return false;
    // write only queues the bytes; waiting here lets a failed send show up as false.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    return true;
}

DdeConversation::DdeConversation() = default;
DdeConversation::~DdeConversation() = default;

bool DdeConversation::initiate(const std::string& application, const std::string& topic,
                               int timeoutMs) {
    socket_ = std::make_unique<QLocalSocket>();
    socket_->connectToServer(QString::fromStdString(DdeServerName(application, topic)));
    // The peer is checked before the first byte is sent to it.
    if (!socket_->waitForConnected(timeoutMs) || !PeerIsSameUser(socket_->socketDescriptor())) {
        socket_.reset();
        return false;
    }
    std::string answer;
    if (!DdeWrite(*socket_, "INITIATE " + application + " " + topic + "\n", timeoutMs) ||
        !DdeReadLine(*socket_, answer, timeoutMs) || answer != "ACK 1") {
        socket_.reset();
        return false;
    }
    return true;
}

bool DdeConversation::execute(const std::string& commands, int timeoutMs) {
    if (!connected() || static_cast<long long>(commands.size()) > kDdeMaxExecute)
        return false;
    // The byte count tells the receiver where the commands end, so they may hold line breaks:
    // "[a]" goes out as "EXECUTE 3", a line break and "[a]".
    if (!DdeWrite(*socket_, "EXECUTE " + std::to_string(commands.size()) + "\n" + commands,
                  timeoutMs))
        return false;
    std::string answer;
    if (!DdeReadLine(*socket_, answer, timeoutMs)) {
        // The conversation must end here: an answer arriving late would be read as the answer to
        // the next command.
        socket_.reset();
        return false;
    }
    if (answer == "TERMINATE") {
        socket_.reset();
        return false;
    }
    // Another answer refuses this command only; the conversation stays open.
    return answer == "ACK 1";
}

void DdeConversation::terminate() {
    if (!connected())
        return;
    std::string answer;
    // The answer's text does not matter, and the socket is dropped even if none comes within a
    // second.
    if (DdeWrite(*socket_, "TERMINATE\n", 1000))
        DdeReadLine(*socket_, answer, 1000);
    socket_.reset();
}

bool DdeConversation::connected() const {
    return socket_ && socket_->state() == QLocalSocket::ConnectedState;
}

}  // namespace install
