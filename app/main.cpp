// The tabrix program: the shell with the article and list windows.
#include <QApplication>
#include <cstring>

#include "app/Program.h"
#include "resources/Version.h"
#include "shell/Help.h"
#include "shell/HelpViewer.h"
#include "shell/Icons.h"
#include "shell/Startup.h"

namespace {

// "tabrix --help-file [FILE]": the help viewer alone, on the contents of FILE
// (the program's own help file when none is named). Menu entries open the
// help file this way.
int ShowHelpFile(QApplication& application, const char* file) {
    const std::string path =
        file ? std::string(file)
             : shell::HelpFileFor(QCoreApplication::applicationFilePath().toStdString(), ".hlp");
    shell::HelpViewer viewer(path);
    viewer.setWindowIcon(shell::ShellIcon(shell::IconName::Tabrix));
    viewer.showContents();
    viewer.show();
    return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tabrix"));
    QApplication::setApplicationVersion(QString::fromLatin1(resources::kVersionText));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tabrix.Tabrix"));
    if (argc >= 2 && std::strcmp(argv[1], "--help-file") == 0) {
        return ShowHelpFile(application, argc >= 3 ? argv[2] : nullptr);
    }
    app::RegisterWindowKinds();
    shell::StartOptions options;
    options.files = shell::CatalogueArguments(argc, argv);
    return shell::RunTabrix(application, options);
}
