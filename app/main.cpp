// Q3L Tools: configure, test and service Q3L card readers.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include <QCoroTimer>

#include <cstdio>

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Q3L Tools"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Configure, test and service Q3L card readers."));
    parser.addHelpOption();
    QCommandLineOption demo(QStringLiteral("demo"),
        QStringLiteral("Try the tool on a simulated reader at 127.0.0.1:<port>; settings go to a separate file."), QStringLiteral("port"));
    QCommandLineOption settings(QStringLiteral("settings"), QStringLiteral("Keep settings in this INI file."), QStringLiteral("file"));
    QCommandLineOption shot(QStringLiteral("screenshot"),
        QStringLiteral("Connect, send the identity request, save a picture of the window and quit."), QStringLiteral("png"));
    QCommandLineOption mute(QStringLiteral("mute"), QStringLiteral("No beeps."));
    parser.addOptions({ demo, settings, shot, mute });
    parser.process(app);

    q3l::WindowOptions options;
    options.settingsPath = parser.value(settings);
    options.muted = parser.isSet(mute);
    if (parser.isSet(demo) && options.settingsPath.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        options.settingsPath = QDir(dir).filePath(QStringLiteral("q3l-tools-demo.ini"));
        // The simulated reader of the demo takes device-name writes behind this code
        // (run.sh starts it with the same one).
        QSettings demoSettings(options.settingsPath, QSettings::IniFormat);
        if (!demoSettings.contains(QStringLiteral("NameWriteCode")))
            demoSettings.setValue(QStringLiteral("NameWriteCode"), QStringLiteral("5A3CC3A5"));
    }
    q3l::TfrmModule window(options);
    if (parser.isSet(demo)) {
        window.findChild<QLineEdit *>(QStringLiteral("edIP"))->setText(QStringLiteral("127.0.0.1"));
        window.findChild<QLineEdit *>(QStringLiteral("edPort"))->setText(parser.value(demo));
        auto *pcPort = window.findChild<QTabWidget *>(QStringLiteral("pcPort"));
        pcPort->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tsNet")));
    }
    window.show();
    if (parser.isSet(shot))
        runDemoScript(&window, parser.value(shot));
    return app.exec();
}
