// Q3L Tools: configure, test and service Q3L card readers.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <QCoroTimer>

#include <cstdio>
#include <memory>

#include "commandline.h"
#include "commandpage.h"
#include "mainwindow.h"

namespace {

// The headless demonstration: connect, send the identity request from the console page,
// save a picture of the window and quit.
QCoro::Task<> runDemoScript(q3l::TfrmModule *window, QString shotPath)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    co_await window->btnConnectClick();
    window->findChild<QTabWidget *>(QStringLiteral("pcMain"))->setCurrentWidget(window->commandPage());
    window->findChild<QLineEdit *>(QStringLiteral("edCommandSend"))->setText(QStringLiteral("0001"));
    window->findChild<QLineEdit *>(QStringLiteral("edCommandSendData"))->setText(QStringLiteral("0001000000000000"));
    co_await window->commandPage()->btnSendCommandClick();
    co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    window->grab().save(shotPath);
    auto text = [window](const char *name) {
        const QWidget *w = window->findChild<QWidget *>(QString::fromLatin1(name));
        if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            return edit->text();
        if (const auto *label = qobject_cast<const QLabel *>(w))
            return label->text();
        return QString();
    };
    std::printf("identity: %s | %s | %s\n", qPrintable(text("pnModel")), qPrintable(text("pnVER")), qPrintable(text("pnPidCid")));
    std::printf("request:  %s\nreply:    %s\n", qPrintable(text("edCommandTX")), qPrintable(text("edCommandRecv")));
    std::printf("screenshot: %s\nstatus: %s\n", qPrintable(QDir(shotPath).absolutePath()), qPrintable(window->statusText()));
    std::fflush(stdout);
    window->close();
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (q3l::asksForHelpOrVersion(arguments)) {
        // Answered without a window system: works over ssh and on a machine without a display.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("q3l-tools"));
        QCoreApplication::setApplicationVersion(QStringLiteral(Q3L_VERSION));
        QCommandLineParser parser;
        q3l::addCommandLineOptions(parser);
        parser.process(app);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Q3L Tools"));
    QApplication::setApplicationVersion(QStringLiteral(Q3L_VERSION));
    QCommandLineParser parser;
    q3l::addCommandLineOptions(parser);
    parser.process(app);
    QString error;
    const auto commandLine = q3l::readCommandLine(parser, &error);
    if (!commandLine) {
        std::fprintf(stderr, "q3l-tools: %s\nTry 'q3l-tools --help'.\n", qPrintable(error));
        return 2;
    }

    q3l::WindowOptions options = commandLine->window;
    // The demonstration keeps its settings in a folder of its own, made for this run and
    // readable by this user only, never in a fixed name that another user could plant.
    std::unique_ptr<QTemporaryDir> demoDir;
    if (!commandLine->demoPort.isEmpty() && options.settingsPath.isEmpty()) {
        demoDir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("q3l-tools-demo-XXXXXX")));
        if (!demoDir->isValid()) {
            std::fprintf(stderr, "q3l-tools: cannot make a folder for the demo settings: %s\n", qPrintable(demoDir->errorString()));
            return 1;
        }
        options.settingsPath = demoDir->filePath(QStringLiteral("settings.ini"));
        // The simulated reader of the demo takes device-name writes behind this code
        // (run.sh starts it with the same one).
        QSettings demoSettings(options.settingsPath, QSettings::IniFormat);
        demoSettings.setValue(QStringLiteral("NameWriteCode"), QStringLiteral("5A3CC3A5"));
    }
    q3l::TfrmModule window(options);
    window.show();
    if (!commandLine->screenshot.isEmpty())
        runDemoScript(&window, commandLine->screenshot);
    return app.exec();
}
