// The main window driven by control name against the simulated reader: console, addressing,
// wrappers, busy state, languages, settings, port list.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>

#include "texttable.h"
#include "widgets.h"
#include "windowfixture.h"

using namespace q3l;

// The indicator is red after a refused or failed command and yellow after a success; while a
// command waits it alternates between the two.
const QColor kRed(0xFF, 0, 0);
const QColor kYellow(0xFF, 0xFF, 0);

class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    // The same console exchange is checked over TCP and over the pseudo-terminal.
    void consoleSendsAndShowsReply_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void consoleSendsAndShowsReply()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        // The simulator is given the name READER, which the later 0003 command expects in
        // edRecvAsc.
        QVERIFY2(sim.start({ "--name", "READER" }), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);

        f.setText("edCommandSend", "0001");
        f.setText("edCommandSendData", "0001000000000000");
        QVERIFY(f.click("btnSendCommand"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edCommandTX"), QStringLiteral("05 00 0C 80 00 00 01 00 01 00 00 00 00 00 00 "));
        QVERIFY(f.text("edCommandRecv").startsWith(QLatin1String("06 00 14 ")));
        // The shared TX and RX fields mirror the console fields.
        QCOMPARE(f.text("edCmdTX"), f.text("edCommandTX"));
        QCOMPARE(f.text("edCmdRX"), f.text("edCommandRecv"));
        // Success means a yellow indicator and a 1000 beep. The link is closed again once the
        // command is done.
        QCOMPARE(f.window->indicatorColor(), kYellow);
        QCOMPARE(f.window->beeper().lastFrequency(), 1000);
        QVERIFY(!f.window->linkOpen());

        // A reply that holds text shows it from its first visible character.
        f.setText("edCommandSend", "0003");
        f.setText("edCommandSendData", "");
        QVERIFY(f.click("btnSendCommand"));
        QCOMPARE(f.text("edRecvAsc"), QStringLiteral("READER"));
    }

    // txPrefix is the expected start of the sent frame, three characters per byte. The rows cover
    // ID and serial addressing with and without CRC, and CRC with no address.
    void addressingShowsModeWordAndAddress_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("crc");
        QTest::addColumn<QString>("txPrefix");
        QTest::newRow("id") << "id" << false << "05 00 06 88 00 00 01 00 05 ";
        QTest::newRow("id crc") << "id" << true << "05 00 08 88 01 00 01 00 05 ";
        QTest::newRow("sn") << "sn" << false << "05 00 08 84 00 00 01 00 AB CD EF ";
        QTest::newRow("sn crc") << "sn" << true << "05 00 0A 84 01 00 01 00 AB CD EF ";
        QTest::newRow("none crc") << "" << true << "05 00 06 80 01 00 01 ";
    }
    void addressingShowsModeWordAndAddress()
    {
        QFETCH(QString, mode);
        QFETCH(bool, crc);
        QFETCH(QString, txPrefix);
        SimProcess sim;
        // The simulator gets ID 5 and serial 00ABCDEF, the same values typed into the edits, so
        // each addressed command is answered.
        QVERIFY2(sim.start({ "--id", "5", "--serial", "00ABCDEF" }), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText("edCmdID", "0005");
        f.setText("edCmdSN", "00ABCDEF");
        f.check("rbCmdID", mode == QLatin1String("id"));
        f.check("rbCmdSN", mode == QLatin1String("sn"));
        f.check("chkCmdCRC", crc);
        f.setText("edCommandSendData", "");
        QVERIFY(f.click("btnSendCommand"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QVERIFY2(f.text("edCommandTX").startsWith(txPrefix), qPrintable(f.text("edCommandTX")));
        // The reply carries the same kind of address, and a CRC when asked for one.
        const QString rx = f.text("edCommandRecv");
        const QString tx = f.text("edCommandTX");
        // Characters 9 to 14 are bytes 3 and 4. For example, in "05 00 06 88 00 00 ..." they are
        // "88 00 ".
        QCOMPARE(rx.mid(9, 6), tx.mid(9, 6)); // mode word
        // The comparison runs from character 21 (byte 7) to the end of the prefix. For "id" that
        // is 27-21 = 6 characters, "00 05 ", and for "sn" it is 12. For "none crc" it is 0, so
        // only the mode word is compared.
        QCOMPARE(rx.mid(21, txPrefix.size() - 21), txPrefix.mid(21)); // address

        // "X" clears both radio buttons and the CRC box.
        f.get<QAbstractButton>("Button3")->click();
        QVERIFY(!f.get<QRadioButton>("rbCmdID")->isChecked());
        QVERIFY(!f.get<QRadioButton>("rbCmdSN")->isChecked());
        QVERIFY(!f.get<QCheckBox>("chkCmdCRC")->isChecked());
    }

    // Each row holds one bad field. mentions is the text the status must contain: the bad input
    // itself, or "Send command" when the command is empty.
    void refusedInputSendsNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("cmdId");
        QTest::addColumn<QString>("cmdSn");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("command not hex") << "00G1"
                                         << ""
                                         << "0001"
                                         << "23550001"
                                         << ""
                                         << "00G1";
        QTest::newRow("empty command") << ""
                                       << ""
                                       << "0001"
                                       << "23550001"
                                       << ""
                                       << "Send command";
        QTest::newRow("data not hex") << "0001"
                                      << "01 0Z"
                                      << "0001"
                                      << "23550001"
                                      << ""
                                      << "01 0Z";
        QTest::newRow("id not a number") << "0001"
                                         << ""
                                         << "00A1"
                                         << "23550001"
                                         << "id"
                                         << "00A1";
        QTest::newRow("serial not hex") << "0001"
                                        << ""
                                        << "0001"
                                        << "2355G001"
                                        << "sn"
                                        << "2355G001";
    }
    void refusedInputSendsNothing()
    {
        QFETCH(QString, command);
        QFETCH(QString, data);
        QFETCH(QString, cmdId);
        QFETCH(QString, cmdSn);
        QFETCH(QString, mode);
        QFETCH(QString, mentions);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText("edCommandSend", command);
        f.setText("edCommandSendData", data);
        f.setText("edCmdID", cmdId);
        f.setText("edCmdSN", cmdSn);
        f.check("rbCmdID", mode == QLatin1String("id"));
        f.check("rbCmdSN", mode == QLatin1String("sn"));
        QVERIFY(f.click("btnSendCommand"));
        QVERIFY2(f.window->statusText().contains(mentions), qPrintable(f.window->statusText()));
        // A refusal sends nothing. No TX frame appears, the window stays enabled, no link is open
        // and the indicator turns red.
        QVERIFY(f.text("edCmdTX").isEmpty());
        QVERIFY(f.window->isEnabled());
        QVERIFY(!f.window->linkOpen());
        QCOMPARE(f.window->indicatorColor(), kRed);
    }

    // The badcrc fault applies only to command 0x0204, so the earlier steps are answered normally.
    void openErrorAndFailureTexts()
    {
        SimProcess sim;
        QVERIFY(sim.start({ "--fault", "badcrc,cmd=0x0204" }));
        WindowFixture f;
        f.open();

        // A port that cannot be opened.
        f.get<QTabWidget>("pcPort")->setCurrentWidget(f.get("tsCom"));
        // A serial port path that does not exist makes the open fail before any frame is sent. A
        // failure beeps at 300, against 1000 on success.
        f.get<QComboBox>("cmbPort")->setCurrentText(QStringLiteral("/nonexistent/ttyQ3L"));
        QVERIFY(f.click("btnSendCommand"));
        QVERIFY2(f.window->statusText().startsWith(QLatin1String("Connect device error!")), qPrintable(f.window->statusText()));
        QCOMPARE(f.window->indicatorColor(), kRed);
        QCOMPARE(f.window->beeper().lastFrequency(), 300);
        QVERIFY(f.window->isEnabled());
        QVERIFY(f.text("edCmdTX").isEmpty());

        // Line settings that do not parse are refused with the reason.
        f.useSim(sim, false);
        // "x" is no parity letter, so the line settings do not parse and the status names parity.
        f.get<QComboBox>("cmbBaudrate")->setCurrentText(QStringLiteral("19200,x,8,1"));
        QVERIFY(f.click("btnSendCommand"));
        QVERIFY2(f.window->statusText().startsWith(QLatin1String("Connect device error! - ")), qPrintable(f.window->statusText()));
        QVERIFY(f.window->statusText().contains(QLatin1String("parity")));

        // A CRC failure names its detail once; the next failure is plain.
        f.useSim(sim, true);
        f.setText("edCommandSend", "0204");
        QVERIFY(f.click("btnSendCommand"));
        // The CRC detail appears once. edCmdRX still shows the raw reply while the console reply
        // field stays empty.
        QCOMPARE(f.window->statusText(), QStringLiteral("Command error! - CRC error!"));
        QVERIFY(!f.text("edCmdRX").isEmpty());
        QVERIFY(f.text("edCommandRecv").isEmpty());
        f.setText("edCmdID", "0099");
        f.check("rbCmdID", true); // nobody answers ID 99
        QVERIFY(f.click("btnSendCommand"));
        // No reader has ID 99, so the failure text is plain and edCmdRX stays empty.
        QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
        QVERIFY(f.text("edCmdRX").isEmpty());
    }

    void busyWhileCommandRuns()
    {
        SimProcess sim;
        // The delayed reply keeps the command waiting long enough for the 200 ms busy timer to
        // switch the indicator.
        QVERIFY(sim.start({ "--fault", "delay=450" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        QStringList statuses;
        connect(f.window.get(), &TfrmModule::statusChanged, this, [&](const QString &s) { statuses << s; });
        auto *tmrBusy = f.get<QTimer>("tmrBusy");
        QCOMPARE(tmrBusy->interval(), 200);
        // click returns before the reply arrives, so the busy state is checked while the command
        // is still waiting: the window is disabled and the timer runs.
        f.get<QAbstractButton>("btnSendCommand")->click();
        QVERIFY(f.window->isBusy());
        QVERIFY(!f.window->isEnabled());
        QVERIFY(tmrBusy->isActive());
        QCOMPARE(f.window->statusText(), QStringLiteral("Connecting device ..."));
        // The indicator blinks while the command waits.
        QSet<QRgb> colours;
        QDeadlineTimer deadline(10000);
        // Samples the colour every 20 ms until idle or for at most 10 s. Both colours must have
        // been seen, and the indicator ends yellow.
        while (f.window->isBusy() && !deadline.hasExpired()) {
            colours.insert(f.window->indicatorColor().rgb());
            QTest::qWait(20);
        }
        QVERIFY(colours.contains(kRed.rgb()) && colours.contains(kYellow.rgb()));
        QVERIFY(!tmrBusy->isActive());
        QVERIFY(f.window->isEnabled());
        QCOMPARE(f.window->indicatorColor(), kYellow);
        QCOMPARE(statuses.first(), QStringLiteral("Connecting device ..."));
        QCOMPARE(statuses.last(), QStringLiteral("Command ok."));
    }

    void closingWhileBusyClosesTheLink()
    {
        SimProcess sim;
        // A silent simulator never answers, so the connect stays busy. Closing the window must end
        // the busy state and close the link within 10 s.
        QVERIFY(sim.start({ "--fault", "silent" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.get<QAbstractButton>("btnConnect")->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.window->linkOpen(), 5000);
        f.window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isVisible(), 10000);
        QVERIFY(!f.window->isBusy());
        QVERIFY(!f.window->linkOpen());
    }

    void languagesSwitchAndRestore()
    {
        WindowFixture f;
        f.open();
        auto *pcMain = f.get<QTabWidget>("pcMain");
        const QString english = pcMain->tabText(0);
        QCOMPARE(english, QStringLiteral("Common"));
        // Switching language retitles the tabs and the status from the Traditional Chinese table
        // and stores the choice as ChineseBIG5 at once.
        f.get<QAction>("mnuTraditional")->trigger();
        QCOMPARE(pcMain->tabText(0), TextTable::instance().text(157, TraditionalChinese));
        QCOMPARE(f.window->statusText(), TextTable::instance().text(94, TraditionalChinese));
        QVERIFY(f.get<QAction>("mnuTraditional")->isChecked());
        QVERIFY(!f.get<QAction>("mnuEnglish")->isChecked());
        QCOMPARE(QSettings(f.settingsPath(), QSettings::IniFormat).value("LanguageFlag").toString(), QStringLiteral("ChineseBIG5"));

        // Each language is offered in its own script, whatever the current language.
        QCOMPARE(f.get<QAction>("mnuEnglish")->text(), QStringLiteral("&English"));
        QCOMPARE(f.get<QAction>("mnuSimplified")->text(), QStringLiteral("&Simplified chinese(简体)"));
        QCOMPARE(f.get<QAction>("mnuTraditional")->text(), QStringLiteral("&Traditional chinese(繁體)"));

        f.get<QAction>("mnuEnglish")->trigger();
        QCOMPARE(f.window->statusText(), QStringLiteral("Start connect device"));
        // Each caption must equal its English table entry plus its suffix. Controls missing from
        // this window, or of other types, are skipped. Tab pages are read from their tab widget's
        // tab text before the other casts, since a page is also a plain widget.
        for (const CaptionAssignment &row : captionAssignments()) {
            QObject *control = f.window->findChild<QObject *>(row.control);
            if (!control)
                continue;
            const QString expected = TextTable::instance().text(row.id, English) + row.suffix;
            QString shown;
            if (auto *w = qobject_cast<QWidget *>(control); w && owningTabWidget(w))
                shown = owningTabWidget(w)->tabText(owningTabWidget(w)->indexOf(w));
            else if (auto *b = qobject_cast<QAbstractButton *>(control))
                shown = b->text();
            else if (auto *l = qobject_cast<QLabel *>(control))
                shown = l->text();
            else if (auto *g = qobject_cast<QGroupBox *>(control))
                shown = g->title();
            else
                continue;
            QCOMPARE(shown, expected);
        }
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Q3L Tools"));
    }

    void failureTextKeepsItsLanguage()
    {
        WindowFixture f;
        f.open();
        f.get<QComboBox>("cmbPort")->setCurrentText(QStringLiteral("/nonexistent/ttyQ3L"));
        f.get<QTabWidget>("pcPort")->setCurrentWidget(f.get("tsCom"));
        QVERIFY(f.click("btnSendCommand"));
        QVERIFY(f.window->statusText().startsWith(QLatin1String("Connect device error!")));
        f.get<QAction>("mnuSimplified")->trigger();
        // Switching resets the status panel; the next message comes in the new language.
        QCOMPARE(f.window->statusText(), TextTable::instance().text(94, SimplifiedChinese));
        QVERIFY(f.click("btnSendCommand"));
        QVERIFY(f.window->statusText().startsWith(TextTable::instance().text(580, SimplifiedChinese)));
    }

    void settingsAtStartUp_data()
    {
        QTest::addColumn<QString>("ini"); // "-": no settings file
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("net");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("ip");
        QTest::newRow("no store") << "-"
                                  << "COM5" << false << 0 << "192.168.3.7";
        QTest::newRow("empty store") << "[General]\n"
                                     << "COM1" << false << 0 << "192.168.3.7";
        QTest::newRow("tcp") << "[General]\nTYPE=1\nNetIP=10.1.2.3\n"
                             << "COM1" << true << 0 << "10.1.2.3";
        QTest::newRow("chinese gb") << "[General]\nLanguageFlag=ChineseGB\n"
                                    << "COM1" << false << 1 << "192.168.3.7";
        QTest::newRow("letter case differs") << "[General]\nLanguageFlag=chinesegb\n"
                                             << "COM1" << false << 0 << "192.168.3.7";
        // With TYPE not an integer, the later keys are ignored, so the port stays COM5 and the
        // language English, as with no file at all. An empty file gives COM1 instead. The "letter
        // case differs" row shows the language name is matched case-sensitively.
        QTest::newRow("TYPE not an integer ends loading") << "[General]\nTYPE=net\nComPortName=COM9\nLanguageFlag=ChineseBIG5\n"
                                                          << "COM5" << false << 0 << "192.168.3.7";
    }
    void settingsAtStartUp()
    {
        QFETCH(QString, ini);
        QFETCH(QString, port);
        QFETCH(bool, net);
        QFETCH(int, language);
        QFETCH(QString, ip);
        WindowFixture f;
        // The file must exist at the end exactly when the test wrote one, so neither start-up nor
        // close writes settings.
        const bool store = ini != QLatin1String("-");
        if (store) {
            QFile file(f.settingsPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini.toUtf8());
        }
        f.open();
        QCOMPARE(f.get<QComboBox>("cmbPort")->currentText(), port);
        QCOMPARE(f.get<QComboBox>("cmbBaudrate")->currentText(), QStringLiteral("19200,e,8,1"));
        QCOMPARE(f.get<QTabWidget>("pcPort")->currentWidget() == f.get("tsNet"), net);
        QCOMPARE(f.window->LanguageIndex(), language);
        QCOMPARE(f.text("edIP"), ip);
        QCOMPARE(f.text("edPort"), QStringLiteral("8887"));
        QCOMPARE(f.get<QTabWidget>("pcMain")->currentWidget(), f.get("tsCommon"));
        // Nothing is written at start-up or on exit.
        f.window->close();
        QCOMPARE(QFile::exists(f.settingsPath()), store);
    }

    void linkSettingsSavedOnlyByConnect()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // A command sent without Connect creates no settings file. Connect stores TYPE=1, the
        // host, the TCP port and the serial port name.
        QVERIFY(f.click("btnSendCommand"));
        QVERIFY(!QFile::exists(f.settingsPath()));
        QVERIFY(f.click("btnConnect"));
        QSettings stored(f.settingsPath(), QSettings::IniFormat);
        QCOMPARE(stored.value("TYPE").toInt(), 1);
        QCOMPARE(stored.value("NetPort").toString(), QString::number(sim.tcpPort()));
        QCOMPARE(stored.value("NetIP").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(stored.value("ComPortName").toString(), QStringLiteral("COM5"));

        // The next run opens on the NET page.
        WindowFixture next;
        QVERIFY(QFile::copy(f.settingsPath(), next.settingsPath()));
        next.open();
        QCOMPARE(next.get<QTabWidget>("pcPort")->currentWidget(), next.get("tsNet"));
        QCOMPARE(next.text("edPort"), QString::number(sim.tcpPort()));
    }

    void speedAndPortButtons()
    {
        WindowFixture f;
        f.open();
        auto *baud = f.get<QComboBox>("cmbBaudrate");
        QCOMPARE(baud->count(), 4);
        // Four speeds, starting at index 1. btnSpeedChange moves 1 to 3, 3 to 0 and 0 to 1, and
        // from 2 back to 1.
        QCOMPARE(baud->currentIndex(), 1);
        const QList<int> steps { 3, 0, 1, 3 };
        for (int expected : steps) {
            f.get<QAbstractButton>("btnSpeedChange")->click();
            QCOMPARE(baud->currentIndex(), expected);
        }
        baud->setCurrentIndex(2);
        f.get<QAbstractButton>("btnSpeedChange")->click();
        QCOMPARE(baud->currentIndex(), 1);

        auto *port = f.get<QComboBox>("cmbPort");
        port->setCurrentText(QStringLiteral("/dev/ttyTyped"));
        // Reloading fills the list and replaces the typed name with the stored one.
        f.get<QAbstractButton>("btnComLoad")->click();
        QVERIFY(port->count() > 0);
        // The stored port name stays shown after a reload.
        QCOMPARE(port->currentText(), QStringLiteral("COM5"));
    }

    void windowGeometryAndCommandMenu()
    {
        WindowFixture f;
        f.open();
        const int menu = f.window->menuBar()->sizeHint().height();
        // The window is 751 by 611 plus the menu bar height. Minimum equal to maximum fixes its
        // size. mnuCommand toggles gbTXRX and adds or removes 65 pixels of height.
        QCOMPARE(f.window->size(), QSize(751, 611 + menu));
        QCOMPARE(f.window->minimumSize(), f.window->maximumSize());
        auto *gbTXRX = f.get("gbTXRX");
        QVERIFY(gbTXRX->isHidden());
        f.get<QAction>("mnuCommand")->trigger();
        QCOMPARE(f.window->height(), 611 + menu + 65);
        QVERIFY(!gbTXRX->isHidden());
        f.get<QAction>("mnuCommand")->trigger();
        QCOMPARE(f.window->height(), 611 + menu);
        QVERIFY(gbTXRX->isHidden());

        // Fifteen pages in their order.
        auto *pcMain = f.get<QTabWidget>("pcMain");
        const QStringList pages { "tsCommon", "tsReader", "tsDIDO", "tsKeyLcd", "tsMessage", "tsM1", "tsUHF", "tsNReader", "tsWie",
            "tsExciter", "tsElevator", "tsComm", "tsFirmware", "tsCommand", "tsSIDCard" };
        QCOMPARE(pcMain->count(), pages.size());
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(pcMain->widget(i)->objectName(), pages[i]);
        // tsAPDU and tsDesfire exist as widgets but are not shown among the pages.
        QVERIFY(!isShown(f.get("tsAPDU")));
        QVERIFY(!isShown(f.get("tsDesfire")));
    }

    void hiSpeedFollowsLinkType()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        QVERIFY(f.click("btnSendCommand"));
        // chkHiSpeed stays hidden after a TCP command and shows after a pty command.
        QVERIFY(f.get("chkHiSpeed")->isHidden());
        f.useSim(sim, false);
        QVERIFY(f.click("btnSendCommand"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QVERIFY(!f.get("chkHiSpeed")->isHidden());
    }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"
