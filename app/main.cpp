// The tabrix program: the shell with the article and list windows.
#include <QApplication>

#include "app/Program.h"
#include "resources/Version.h"
#include "shell/Startup.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tabrix"));
    QApplication::setApplicationVersion(QString::fromLatin1(resources::kVersionText));
    app::RegisterWindowKinds();
    shell::StartOptions options;
    options.files = shell::CatalogueArguments(argc, argv);
    return shell::RunTabrix(application, options);
}
