// The conversation with Program Manager: a per-user local socket named for
// the application and the topic. Both sides check that the peer runs as the
// same user.
//
// Wire format, one message after another:
//   "INITIATE <application> <topic>\n"   answered by "ACK 1\n"
//   "EXECUTE <length>\n" and <length> bytes of commands, answered by
//                                         "ACK 1\n" (done) or "ACK 0\n" (refused)
//   "TERMINATE\n"                         answered by "TERMINATE\n"
#pragma once

#include <memory>
#include <string>

class QLocalSocket;

namespace install {

// Full path of the socket: in $XDG_RUNTIME_DIR when set, else in the
// temporary directory under a name that carries the user id.
std::string DdeServerName(const std::string& application, const std::string& topic);
// True when the other end of a connected local socket runs as this user.
bool PeerIsSameUser(long long socketDescriptor);

// Largest command block either side accepts.
inline constexpr long long kDdeMaxExecute = 64 * 1024;

// Reads one "\n"-ended line, waiting at most timeoutMs for each piece; false
// when the peer goes away or the time runs out.
bool DdeReadLine(QLocalSocket& socket, std::string& line, int timeoutMs);
bool DdeWrite(QLocalSocket& socket, const std::string& bytes, int timeoutMs);

// The client side: one conversation with a server.
class DdeConversation {
  public:
    DdeConversation();
    ~DdeConversation();
    // Connects and initiates; false when nobody answers.
    bool initiate(const std::string& application, const std::string& topic, int timeoutMs = 2000);
    // Sends a command block and waits for the acknowledgement: true when the
    // server acknowledged it positively. A server that ends the conversation
    // or goes away ends the wait.
    bool execute(const std::string& commands, int timeoutMs = 10000);
    void terminate();
    bool connected() const;

  private:
    std::unique_ptr<QLocalSocket> socket_;
};

}  // namespace install
