// tabrix-install: copies the product from its disks into a target directory
// and builds its menu groups, as its script tabrix.inf says; --uninstall
// takes an installation away again. See InstallUsage() for the command line.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "InstallWidgets.h"
#include "install/CommandLine.h"
#include "install/Installer.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtMessageBox.h"

namespace {

int Run(install::InstallerUi& ui, const install::InstallOptions& options) {
    install::Installer installer(ui);
    const std::string programDir = QCoreApplication::applicationDirPath().toStdString();
    installer.setProgmanProgram(programDir + "/tabrix-progman");
    if (!options.uninstall.empty())
        return installer.uninstall(options.uninstall, !options.yes);
    if (!installer.startUp(install::ScriptSearchDirectories(programDir)))
        return install::kExitFailed;
    install::RunOptions run;
    run.target = options.target;
    run.unattended = options.yes;
    return installer.run(run);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const install::InstallOptions options = install::ParseInstallArguments(arguments);
    if (!options.error.empty()) {
        std::fprintf(stderr, "tabrix-install: %s\n\n%s", options.error.c_str(),
                     install::InstallUsage().c_str());
        return install::kExitFailed;
    }
    if (options.help || options.version) {
        std::fputs((options.help ? install::InstallUsage() : install::InstallVersion()).c_str(),
                   stdout);
        return install::kExitComplete;
    }
    if (options.yes) {
        // Nobody watches: no display is needed, every box goes to standard
        // error and is answered by its default button.
        QCoreApplication app(argc, argv);
        install::UnattendedUi ui;
        return Run(ui, options);
    }
    QApplication app(argc, argv);
    QApplication::setWindowIcon(install::qt::InstallerIcon());
    // The installer's texts are UTF-8, paths included.
    platform::qt::QtMessageBoxService boxes(
        [](platform::Owner owner) -> QWidget* {
            return owner == platform::Owner::None ? nullptr : QApplication::activeWindow();
        },
        platform::qt::BoxText::Utf8);
    platform::SetMessageBoxService(&boxes);
    install::qt::QtInstallerUi ui;
    int code = Run(ui, options);
    platform::SetMessageBoxService(nullptr);
    return code;
}
