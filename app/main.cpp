// The tabrix program: the shell with the article and list windows.
#include <QApplication>
#include <optional>

#include "app/Program.h"
#include "resources/Version.h"
#include "shell/CommandLine.h"
#include "shell/Help.h"
#include "shell/HelpViewer.h"
#include "shell/Icons.h"
#include "shell/Startup.h"

namespace {

// "tabrix --help-file [FILE]": the help viewer alone, on the contents of FILE
// (the program's own help file when none is named). Menu entries open the
// help file this way.
int ShowHelpFile(QApplication& application, const std::string& file) {
    const std::string path =
        !file.empty()
            ? file
            : shell::HelpFileFor(QCoreApplication::applicationFilePath().toStdString(), ".hlp");
    shell::HelpViewer viewer(path);
    viewer.setWindowIcon(shell::ShellIcon(shell::IconName::Tabrix));
    viewer.showContents();
    viewer.show();
    return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
    // --help, --version and a wrong command line are answered, and a missing
    // display is said, before Qt starts.
    const shell::ProgramCommandLine line = shell::ReadProgramCommandLine(argc, argv);
    if (const std::optional<int> status = shell::AnswerCommandLine(line)) {
        return *status;
    }
    std::optional<shell::DisplayStartGuard> displayGuard(std::in_place);
    QApplication application(argc, argv);
    displayGuard.reset();
    QApplication::setApplicationName(QStringLiteral("Tabrix"));
    QApplication::setApplicationVersion(QString::fromLatin1(resources::kVersionText));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tabrix.Tabrix"));
    if (line.action == shell::ProgramCommandLine::Action::HelpFile) {
        return ShowHelpFile(application, line.helpFile);
    }
    app::RegisterWindowKinds();
    shell::StartOptions options;
    options.files = line.files;
    return shell::RunTabrix(application, options);
}
