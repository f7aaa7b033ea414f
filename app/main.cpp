// The tabrix program: the shell with the article and list windows.
#include <QApplication>

#include "shell/Startup.h"

#if __has_include("articles/RegisterWindows.h")
#include "articles/RegisterWindows.h"
#define TABRIX_HAVE_ARTICLE_WINDOWS 1
#endif
#if __has_include("lists/RegisterWindows.h")
#include "lists/RegisterWindows.h"
#define TABRIX_HAVE_LIST_WINDOWS 1
#endif

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tabrix"));
    QApplication::setApplicationVersion(QStringLiteral("1.3"));
#ifdef TABRIX_HAVE_ARTICLE_WINDOWS
    articles::RegisterWindows();
#endif
#ifdef TABRIX_HAVE_LIST_WINDOWS
    lists::RegisterWindows();
#endif
    shell::StartOptions options;
    options.files = shell::CatalogueArguments(argc, argv);
    return shell::RunTabrix(application, options);
}
