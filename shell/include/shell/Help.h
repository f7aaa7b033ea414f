// Help: the program-wide help mode, the help requests and the help viewer
// that answers them.
//
// Every request goes through WinHelp, which keeps a log (the tests read it)
// and hands the request to the viewer: a topic by context number, the help
// file's contents, the viewer's own help (help on help, no file named), and
// quit, which closes the viewer.
#pragma once

#include <string>
#include <vector>

namespace shell {

enum class HelpCommand { Context, Contents, HelpOnHelp, Quit };

struct HelpRequest {
    HelpCommand command = HelpCommand::Context;
    int context = 0;
    bool operator==(const HelpRequest&) const = default;
};

void WinHelp(HelpCommand command, int context = 0);
inline void ShowHelpContext(int context) {
    WinHelp(HelpCommand::Context, context);
}
inline void ShowHelpContents() {
    WinHelp(HelpCommand::Contents);
}

// Every request since start (or the last ClearHelpLog), oldest first.
const std::vector<HelpRequest>& HelpLog();
void ClearHelpLog();

// Help mode: while it is on, the next menu command or click on a part of a
// window shows that thing's topic instead of acting. The help cursor shows
// while it is on.
bool HelpMode();
void SetHelpMode(bool on);

// The help file of a program at programPath: its file name's extension (if
// it has one) replaced by `extension`; a dot in a directory name is no
// extension.
std::string HelpFileFor(const std::string& programPath, const std::string& extension);

class HelpViewer;
// The viewer, created by the first request; nullptr before that and after
// quit.
HelpViewer* CurrentHelpViewer();

}  // namespace shell
