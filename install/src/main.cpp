// tabrix-install: copies the product from its disks into a target directory
// and builds its Program Manager groups, as its script tabrix.inf says.
#include <QApplication>

#include "InstallWidgets.h"
#include "install/Installer.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtMessageBox.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::qt::QtMessageBoxService boxes([](platform::Owner owner) -> QWidget* {
        return owner == platform::Owner::None ? nullptr : QApplication::activeWindow();
    });
    platform::SetMessageBoxService(&boxes);

    install::qt::QtInstallerUi ui;
    install::Installer installer(ui);
    const std::string programDir = QCoreApplication::applicationDirPath().toStdString();
    installer.setProgmanProgram(programDir + "/tabrix-progman");
    int code = install::kExitFailed;
    if (installer.startUp(install::ScriptSearchDirectories(programDir)))
        code = installer.run();
    platform::SetMessageBoxService(nullptr);
    return code;
}
