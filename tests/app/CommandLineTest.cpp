// The real program's command line as a Linux user meets it: --help and
// --version answer without a display, a wrong option is named and creates
// nothing, and without a display the program says so in one line.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program in an empty folder of its own, with settings of its own
// and the environment changed as given ("" removes a variable).
Outcome RunTabrix(const QTemporaryDir& dir, const QStringList& args,
                  const QList<std::pair<QString, QString>>& env) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TABRIX_WINDIR"), dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    for (const auto& [name, value] : env) {
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(TABRIX_EXECUTABLE), args);
    Outcome run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

const QList<std::pair<QString, QString>> kNoDisplay = {
    {QStringLiteral("DISPLAY"), QString()},
    {QStringLiteral("WAYLAND_DISPLAY"), QString()},
    {QStringLiteral("QT_QPA_PLATFORM"), QString()}};

QStringList FilesIn(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST(ProgramCommandLine, HelpAndVersionAnswerWithoutADisplayAndCreateNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Outcome version = RunTabrix(dir, {QStringLiteral("--version")}, kNoDisplay);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("tabrix (Tabrix) ")))
        << version.out.toStdString();
    const Outcome help =
        RunTabrix(dir, {QStringLiteral("a.DAT"), QStringLiteral("--help")}, kNoDisplay);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: tabrix"))) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    EXPECT_EQ(FilesIn(dir), QStringList()) << FilesIn(dir).join(QLatin1Char(' ')).toStdString();
}

TEST(ProgramCommandLine, AnUnknownOptionIsNamedAndOpensNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Outcome run =
        RunTabrix(dir, {QStringLiteral("--verison"), QStringLiteral("a.DAT")},
                  {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("tabrix: unknown option \"--verison\"")))
        << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(FilesIn(dir), QStringList()) << FilesIn(dir).join(QLatin1Char(' ')).toStdString();
}

TEST(ProgramCommandLine, WithoutADisplayTheProgramSaysSoInOneLineAndEndsWithOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // No session at all, and a display that nobody serves (the X11 platform
    // cannot start: Qt would abort).
    const QList<std::pair<QString, QString>> deadDisplay = {
        {QStringLiteral("DISPLAY"), QStringLiteral(":59999")},
        {QStringLiteral("WAYLAND_DISPLAY"), QString()},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}};
    for (const auto& env : {kNoDisplay, deadDisplay}) {
        const Outcome run = RunTabrix(dir, {QStringLiteral("a.DAT")}, env);
        SCOPED_TRACE(run.err.toStdString());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("tabrix: ")));
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("xvfb-run tabrix")));
    }
    EXPECT_EQ(FilesIn(dir), QStringList()) << FilesIn(dir).join(QLatin1Char(' ')).toStdString();
}

}  // namespace
