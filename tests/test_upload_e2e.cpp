// Firmware, ISP and font upload: the real window, offscreen, against the simulated reader's
// boot loader over TCP and a pseudo-terminal.
#include <QtTest>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "firmwareimage.h"
#include "windowfixture.h"

using namespace q3l;

namespace {

// Fills size bytes with (i*7+seed) mod 253, so every byte lies in 0..252 and none is 0xFF. This
// keeps the 0xFF padding checked in fontUpload apart from file data. For example, i=36 gives 252
// and i=37 gives 259 mod 253 = 6. A size of 0 yields an empty array.
QByteArray counting(int size, int seed = 0)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 7 + seed) % 253);
    return out;
}

// Requests the window put on the line, by command code.
struct RequestLog {
    // Command codes in the order requestSent reported them. payloads[i] belongs to commands[i]
    // only while both lists are cleared together, as f.log = {} does; clearing commands alone
    // still shows whether anything was sent.
    QList<std::uint16_t> commands;
    QList<QByteArray> payloads;
    // The window is the connection's context, so the connection ends when the window is destroyed.
    // The lambda holds this, so assigning a fresh RequestLog with f.log = {} empties the lists
    // while the connection stays in place.
    void attach(TfrmModule &window)
    {
        QObject::connect(&window.transaction(), &Transaction::requestSent, &window,
            [this](std::uint16_t command, const QByteArray &payload, const KeySpans &) {
                commands.append(command);
                payloads.append(payload);
            });
    }
    // QList::count of matching codes; 0 when no request with that code went out.
    qsizetype count(std::uint16_t command) const { return commands.count(command); }
};

// Adds a temporary directory for image and font files and a log of every request the window puts
// on the line.
struct UploadFixture : WindowFixture {
    QTemporaryDir files;
    RequestLog log;

    // WriteOnly truncates, so writing an existing name replaces the file. That lets a test change
    // a file on disk after it was chosen. Returns the full path inside the temporary directory.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    // A scrambled file for this model (the image bytes are whatever the descrambling makes).
    QString labFile(const QByteArray &model, int imageBytes, const QString &name = QStringLiteral("image.lab"))
    {
        // The model name is padded with spaces to a 16-byte header, followed by imageBytes
        // counting bytes. "VN44-A5" has 7 characters and gets 9 spaces; leftJustified would not
        // cut a longer name.
        return writeFile(name, model.leftJustified(16, ' ') + counting(imageBytes));
    }

    // open() must come first: useSim and log.attach both reach the window through the window
    // member.
    void start(SimProcess &sim, bool tcp)
    {
        open();
        useSim(sim, tcp);
        log.attach(*window);
    }
    // True only when the click succeeds and the status then reads exactly "Command ok.".
    bool connectReader() { return click("btnConnect") && window->statusText() == QStringLiteral("Command ok."); }

    // Presses a "Select ..." button and picks the file in its dialog.
    bool choose(const char *button, const char *dialog, const QString &path)
    {
        // The dialog is looked up by object name and has 5 s to become visible; otherwise choose
        // fails.
        get<QAbstractButton>(button)->click();
        auto *dlg = get<QFileDialog>(dialog);
        if (!dlg || !QTest::qWaitFor([dlg] { return dlg->isVisible(); }, 5000))
            return false;
        // The dialog's own name box, as a user would type the path.
        auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return false;
        // What an earlier choice left selected in the dialog's views would join the typed name.
        for (auto *view : dlg->findChildren<QAbstractItemView *>())
            view->clearSelection();
        name->setText(path);
        QMetaObject::invokeMethod(dlg, "accept");
        // The handler goes on once the dialog has finished: the path shows in its panel.
        auto *shown = get<QLabel>(qstrcmp(dialog, "dlgFont") == 0 ? "pnFont" : "pnFile");
        const QString native = QDir::toNativeSeparators(path);
        const bool done = QTest::qWaitFor([dlg, shown, native] { return !dlg->isVisible() && shown->text() == native; }, 5000);
        // On timeout, the dialog's visibility, the panel text and the typed name are logged,
        // showing which step stalled.
        if (!done)
            qWarning(
                "dialog visible %d, panel \"%s\", name box \"%s\"", dlg->isVisible(), qPrintable(shown->text()), qPrintable(name->text()));
        return done;
    }
    QString panel(const char *name) const { return get<QLabel>(name)->text(); }
    bool enabled(const char *name) const { return get<QWidget>(name)->isEnabled(); }
    // Starts a run and waits for its end with the event loop running (QTest::qWait sleeps
    // between its passes, which would stretch 8192 page writes to minutes).
    bool run(const char *button, int timeoutMs = 120000)
    {
        get<QAbstractButton>(button)->click();
        return waitIdle(timeoutMs);
    }
    // A 10 ms timer checks the window inside a local event loop and quits once it is idle or the
    // deadline passes. The result is false only when the window is still busy after timeoutMs.
    bool waitIdle(int timeoutMs = 120000)
    {
        QEventLoop loop;
        QTimer poll;
        QDeadlineTimer deadline(timeoutMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!window->isBusy() || deadline.hasExpired())
                loop.quit();
        });
        poll.start(10);
        loop.exec();
        return !window->isBusy();
    }
};

} // namespace

class TestUploadE2e : public QObject
{
    Q_OBJECT
private slots:
    // A fresh window with no reader has every load button disabled and the speed combos hidden
    // until their box is ticked. Four speeds are listed with 921600 last, the page panel reads 0,
    // and the download bar is sized for 8192 font pages.
    void pageAtStart()
    {
        UploadFixture f;
        f.open();
        for (const char *name : { "btnFirmware", "btnISPLoad", "ntmFontDownload" })
            QVERIFY2(!f.enabled(name), name);
        QVERIFY(f.get<QComboBox>("cmbHiSpeed")->isHidden());
        QCOMPARE(f.get<QComboBox>("cmbHiSpeed")->count(), 4);
        f.check("chkHiSpeed", true);
        QVERIFY(!f.get<QComboBox>("cmbHiSpeed")->isHidden());
        f.check("chkHiSpeedFont", true);
        QCOMPARE(f.get<QComboBox>("cmbHiSpeedFont")->itemText(3), QStringLiteral("921600"));
        QVERIFY(!f.get<QComboBox>("cmbHiSpeedFont")->isHidden());
        QCOMPARE(f.panel("pnPage"), QStringLiteral("0"));
        QCOMPARE(f.get<QPushButton>("ntmFontDownload")->text(), QStringLiteral("Font upload"));
        QCOMPARE(f.get<QProgressBar>("pbDownload")->maximum(), 8192);

        // Four clicks on the frame leave the ISP group hidden; the fifth shows it.
        f.get<QTabWidget>("pcMain")->setCurrentWidget(f.get("tsFirmware"));
        auto *frame = f.get<QGroupBox>("gbFirmware");
        // The window must be exposed and laid out before childAt and the simulated clicks see the
        // frame's real geometry.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // A point of the frame that no control covers.
        QPoint empty(-1, -1);
        // Scans rows from the top and columns from the right edge in 2-pixel steps and stops at
        // the first point with no child widget. (-1,-1) remains when every point is covered, and
        // the check below catches that.
        for (int y = 1; y < frame->height() && empty.x() < 0; y += 2) {
            for (int x = frame->width() - 2; x > 0 && empty.x() < 0; x -= 2) {
                if (!frame->childAt(x, y))
                    empty = QPoint(x, y);
            }
        }
        QVERIFY(empty.x() >= 0);
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(frame, Qt::LeftButton, {}, empty);
        QVERIFY(f.get<QGroupBox>("gbIspUpgrade")->isHidden());
        // This click opens the load dialog, which is rejected so no file is chosen. The group must
        // still be hidden afterwards, so clicks on controls do not add to the frame's count.
        QTest::mouseClick(f.get<QWidget>("btnSelectFile"), Qt::LeftButton); // on a control: not counted
        QTRY_VERIFY(f.get<QFileDialog>("dlgLoad")->isVisible());
        QMetaObject::invokeMethod(f.get<QFileDialog>("dlgLoad"), "reject");
        QVERIFY(f.get<QGroupBox>("gbIspUpgrade")->isHidden());
        // The fifth click on bare frame shows the ISP group.
        QTest::mouseClick(frame, Qt::LeftButton, {}, empty);
        QVERIFY(!f.get<QGroupBox>("gbIspUpgrade")->isHidden());
    }

    void selectionFollowsTheModel()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        UploadFixture f;
        f.start(sim, true);
        QVERIFY(f.connectReader()); // VN44-A5

        // Another model: refused at once, nothing enabled.
        QVERIFY(f.choose("btnSelectFile", "dlgLoad", f.labFile("VN42-A5", 1024)));
        // The header's model shows in pnFileType even when the file is refused.
        QCOMPARE(f.panel("pnFileType"), QStringLiteral("VN42-A5"));
        QVERIFY(!f.enabled("btnFirmware"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Firmware file not match!"));
        // The partner model fits the firmware upgrade but not the ISP upgrade.
        const QString partner = f.labFile("PXVN44-E5", 1024, QStringLiteral("partner.lab"));
        QVERIFY(f.choose("btnSelectFile", "dlgLoad", partner));
        QVERIFY(f.enabled("btnFirmware"));
        QCOMPARE(f.panel("pnFile"), QDir::toNativeSeparators(partner));
        // The same partner file is accepted by the firmware button but leaves btnISPLoad disabled.
        QVERIFY(f.choose("btnISPFile", "dlgLoad", partner));
        QVERIFY(!f.enabled("btnISPLoad"));
        // The choice is kept for the next start.
        QSettings stored(f.settingsPath(), QSettings::IniFormat);
        // The stored value is the path as given, while the panel shows it with native separators.
        QCOMPARE(stored.value(QStringLiteral("FirmwareFile")).toString(), partner);

        // A file changed on disk after it was chosen is checked again before anything is sent.
        QVERIFY(f.choose("btnSelectFile", "dlgLoad", partner));
        // The chosen file is rewritten under the same name with another model's header. The click
        // must therefore read the file again rather than trust the earlier check.
        f.writeFile(QStringLiteral("partner.lab"), QByteArray("VN42-B5").leftJustified(16, ' ') + counting(1024));
        // Only the command list is cleared; commands staying empty shows that no request went out.
        f.log.commands.clear();
        QVERIFY(f.click("btnFirmware"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Firmware file not match!"));
        QVERIFY(f.log.commands.isEmpty());
        QVERIFY(!f.enabled("btnFirmware"));

        // A connect that finds another reader disables the load buttons until a file is chosen again.
        const QString plain = f.writeFile(QStringLiteral("image.bin"), counting(1000));
        QVERIFY(f.choose("btnSelectFile", "dlgLoad", plain));
        QVERIFY(f.enabled("btnFirmware"));
        SimProcess other;
        // The second simulator reports another model. Connecting to it must disable btnFirmware,
        // although the chosen file had been accepted before.
        QVERIFY(other.start({ "--model", "8141" }));
        f.useSim(other, true);
        QVERIFY(f.connectReader());
        QVERIFY(!f.enabled("btnFirmware"));
    }

    // The limits are 257536 image bytes (503 pages of 512) and 2097152 font bytes (8192 pages of
    // 256). Each "too large" row is one byte over its limit.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size"); // bytes after a 16-byte "VN44-A5" header for .lab files
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty image") << "empty.bin" << 0 << "is empty";
        QTest::newRow("header only") << "header.lab" << 0 << "holds no data after its header";
        QTest::newRow("image too large") << "big.bin" << 257537 << "holds 257537 image bytes; a reader takes at most 257536";
        QTest::newRow("empty font") << "empty.font" << 0 << "is empty";
        QTest::newRow("font too large") << "big.font" << 2097153 << "holds 2097153 bytes; the font memory takes at most 2097152";
    }
    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QString, reason);
        SimProcess sim;
        QVERIFY(sim.start());
        UploadFixture f;
        f.start(sim, true);
        QVERIFY(f.connectReader());
        // The extension picks the dialog and button: ".font" files use the font ones and all
        // others the firmware ones. Only ".lab" files get the 16-byte header.
        const bool font = name.endsWith(QLatin1String(".font"));
        QByteArray bytes = counting(size);
        if (name.endsWith(QLatin1String(".lab")))
            bytes.prepend(QByteArray("VN44-A5").leftJustified(16, ' '));
        const QString path = f.writeFile(name, bytes);
        QVERIFY(f.choose(font ? "btnFontFile" : "btnSelectFile", font ? "dlgFont" : "dlgLoad", path));
        QVERIFY(f.enabled(font ? "ntmFontDownload" : "btnFirmware"));
        // edCmdTX is emptied first, so finding it still empty afterwards shows no frame was sent.
        f.setText("edCmdTX", QString());
        f.log.commands.clear();
        QVERIFY(f.click(font ? "ntmFontDownload" : "btnFirmware"));
        const QString status = f.window->statusText();
        // The status must name the file with native separators and hold the reason. No request, no
        // TX text and no open link may follow.
        QVERIFY2(status.contains(QDir::toNativeSeparators(path)) && status.contains(reason), qPrintable(status));
        QVERIFY(f.log.commands.isEmpty());
        QVERIFY(f.text("edCmdTX").isEmpty());
        QVERIFY(!f.window->linkOpen());
    }

    // The TCP row sends the largest accepted image, 503 pages. The pty rows send 6000 bytes, which
    // is 12 pages, once at normal speed and once with the high-speed box ticked.
    void firmwareUpgrade_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<bool>("hiSpeed");
        QTest::addColumn<int>("imageBytes");
        QTest::newRow("tcp, the whole store") << true << false << 257536;
        QTest::newRow("pty") << false << false << 6000;
        QTest::newRow("pty, entry at 921600") << false << true << 6000;
    }
    void firmwareUpgrade()
    {
        QFETCH(bool, tcp);
        QFETCH(bool, hiSpeed);
        QFETCH(int, imageBytes);
        SimProcess sim;
        QVERIFY(sim.start());
        UploadFixture f;
        f.start(sim, tcp);
        QVERIFY(f.connectReader());
        QVERIFY(f.choose("btnSelectFile", "dlgLoad", f.labFile("VN44-A5", imageBytes)));
        f.check("chkHiSpeed", hiSpeed);
        // Index 3 is the last of the four speeds. The expected entry payload changes only when the
        // box is ticked.
        f.get<QComboBox>("cmbHiSpeed")->setCurrentIndex(3);
        // Resetting the log after the connect and the file choice leaves only the run's requests,
        // so payload 0 is the run's first request.
        f.log = {};
        QVERIFY(f.run("btnFirmware"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // (6000+511)/512 = 12 pages, since 11 pages hold only 5632 bytes; 257536 gives exactly
        // 503.
        const int pages = (imageBytes + 511) / 512;
        QCOMPARE(f.get<QProgressBar>("pbProgram")->value(), pages);
        QCOMPARE(f.get<QProgressBar>("pbVerify")->value(), pages);
        QCOMPARE(f.log.count(0x003E), pages);
        QCOMPARE(f.log.count(0x003F), pages);
        // The first two requests carry the same entry payload, which depends only on the
        // high-speed box. The last request carries the exit payload, and its frame is what edCmdTX
        // shows.
        const QByteArray entry = QByteArray::fromHex(hiSpeed ? "D26F000E10000000" : "D26F000000000000");
        QCOMPARE(f.log.payloads.at(0).toHex(), entry.toHex());
        QCOMPARE(f.log.payloads.at(1).toHex(), entry.toHex());
        QCOMPARE(f.log.payloads.back().toHex(), QByteArray("b91f000000000000"));
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 00 3D B9 1F 00 00 00 00 00 00 "));
        // The high speed lasted for the run only: the reader is back at its own speed.
        QVERIFY(f.connectReader());
    }

    // Full 503-page image over the pty through the ISP button. Pages go out with 0x003B instead of
    // 0x003E, each with a 0x003F read-back, plus exactly one 0x003C.
    void ispUpgrade()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        UploadFixture f;
        f.start(sim, false);
        QVERIFY(f.connectReader());
        QVERIFY(f.choose("btnISPFile", "dlgLoad", f.labFile("VN44-A5", 257536)));
        QVERIFY(f.enabled("btnISPLoad"));
        f.log = {};
        QVERIFY(f.run("btnISPLoad"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.log.count(0x003B), 503);
        QCOMPARE(f.log.count(0x003F), 503);
        QCOMPARE(f.log.count(0x003C), 1);
        QCOMPARE(f.log.count(0x003E), 0);
        // No entry or exit: every 0x003D was empty.
        for (qsizetype i = 0; i < f.log.commands.size(); ++i) {
            if (f.log.commands[i] == 0x003D)
                QVERIFY(f.log.payloads[i].isEmpty());
        }
        QCOMPARE(f.get<QProgressBar>("pbVerify")->value(), 503);
    }

    // Each fault string is passed to the simulator with --fault. status is the first run's final
    // text, and retries is pnComm after that run. secondRunOk says whether a run started right
    // after a failure succeeds.
    void pageFaults_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("status"); // of the first run
        QTest::addColumn<QString>("retries");
        QTest::addColumn<bool>("secondRunOk");
        // Four silent answers to page index 2 still end in success with P:4, while five fail. The
        // failure shows "Program Page 3/12": the index plus one, and 12 pages for the 6000-byte
        // image.
        QTest::newRow("4 silent writes of one page") << true << "silent,cmd=0x003E,page=2,times=4"
                                                     << "Command ok."
                                                     << "P:4,V:0" << true;
        QTest::newRow("5 silent writes of one page, pty") << false << "silent,cmd=0x003E,page=2,times=5"
                                                          << "Command error! - Program Page 3/12"
                                                          << "P:5,V:0" << true;
        QTest::newRow("a read-back with a byte changed") << true << "flip,cmd=0x003F,page=1,times=1"
                                                         << "Command error! - Verify Page 2/12"
                                                         << "" << true;
        // One shortened read-back costs one verify retry and the run still succeeds. When every
        // read-back of that page is short, five retries fail and a second run fails too.
        QTest::newRow("one 15-byte read-back") << true << "cut=8,cmd=0x003F,page=1,times=1"
                                               << "Command ok."
                                               << "P:0,V:1" << true;
        QTest::newRow("15-byte read-backs only") << true << "cut=8,cmd=0x003F,page=1"
                                                 << "Command error! - Verify Page 2/12"
                                                 << "P:0,V:5" << false;
        QTest::newRow("the connection dropped") << true << "reset,cmd=0x003E,page=4,times=1"
                                                << "Command error! - Program Page 5/12"
                                                << "P:5,V:0" << true;
        // With no answer to 0x003D the run fails at the probe, and a second run fails the same
        // way.
        QTest::newRow("no boot loader") << true << "silent,cmd=0x003D"
                                        << "Command error! - No answer to the probe"
                                        << "" << false;
    }
    void pageFaults()
    {
        QFETCH(bool, tcp);
        QFETCH(QString, fault);
        QFETCH(QString, status);
        QFETCH(QString, retries);
        QFETCH(bool, secondRunOk);
        SimProcess sim;
        QVERIFY(sim.start({ "--fault", fault }));
        UploadFixture f;
        f.start(sim, tcp);
        QVERIFY(f.connectReader());
        QVERIFY(f.choose("btnSelectFile", "dlgLoad", f.labFile("VN44-A5", 6000)));
        QVERIFY(f.run("btnFirmware"));
        QCOMPARE(f.window->statusText(), status);
        QCOMPARE(f.panel("pnComm"), retries);
        // Only the exact success text counts; each error row expects the last payload not to be
        // the exit.
        const bool ok = status == QLatin1String("Command ok.");
        // The exit is sent only after a verified image; otherwise the reader stays in its boot loader.
        QCOMPARE(f.log.payloads.back().startsWith(QByteArray::fromHex("B91F")), ok);
        if (ok)
            return;
        // After a failure the button is enabled again, so the same file can be sent once more
        // without being chosen anew.
        QVERIFY(f.enabled("btnFirmware"));
        QVERIFY(f.run("btnFirmware"));
        QCOMPARE(f.window->statusText() == QLatin1String("Command ok."), secondRunOk);
    }

    // Interrupts a full 503-page TCP run once at least 20 pages are programmed. The run's own
    // button, now reading Cancel, is used to stop it.
    void cancel()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        UploadFixture f;
        f.start(sim, true);
        QVERIFY(f.connectReader());
        QVERIFY(f.choose("btnSelectFile", "dlgLoad", f.labFile("VN44-A5", 257536)));
        auto *button = f.get<QPushButton>("btnFirmware");
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.get<QProgressBar>("pbProgram")->value() >= 20, 30000);
        // The run's button is the one control left: it reads "Cancel".
        QVERIFY(f.window->isBusy());
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Cancel"));
        for (const char *name : { "btnSelectFile", "btnConnect", "btnFontFile", "chkHiSpeed", "pcPort", "btnGetMessageMode" })
            QVERIFY2(!f.get<QWidget>(name)->isEnabled(), name);
        // run clicks the button, now Cancel, and waits until the window is no longer busy.
        QVERIFY(f.run("btnFirmware"));
        const QString status = f.window->statusText();
        // The status names the page reached out of 503. Fewer than 503 program requests went out,
        // and no exit request was sent.
        QVERIFY2(status.startsWith(QStringLiteral("Command error! - Cancelled: Program Page ")) && status.endsWith(QStringLiteral("/503")),
            qPrintable(status));
        QVERIFY(f.log.count(0x003E) < 503);
        QVERIFY(!f.log.payloads.back().startsWith(QByteArray::fromHex("B91F")));
        // Once idle, the button reads "Firmware load" again and the controls disabled during the
        // run come back.
        QCOMPARE(button->text(), QStringLiteral("Firmware load"));
        for (const char *name : { "btnSelectFile", "btnConnect", "pcPort", "btnFirmware" })
            QVERIFY2(f.get<QWidget>(name)->isEnabled(), name);
        QVERIFY(!f.enabled("btnISPLoad")); // disabled before the run, still disabled
    }

    void fontUpload()
    {
        // A short file: all 8192 pages are sent, 0xFF after the data; one wrong address echo
        // costs one try.
        SimProcess sim;
        // The flip fault hits one 0x0591 answer at page index 5, once. That gives Try:1 and 8193
        // requests: 8192 pages plus one repeat.
        QVERIFY(sim.start({ "--fault", "flip,cmd=0x0591,page=5,times=1" }));
        UploadFixture f;
        f.start(sim, true);
        // 1000 bytes fill pages 0 to 2 (768 bytes) and 232 bytes of page 3; pages 4 to 8191 carry
        // only 0xFF.
        const QString path = f.writeFile(QStringLiteral("small.font"), counting(1000));
        QVERIFY(f.choose("btnFontFile", "dlgFont", path));
        QCOMPARE(f.panel("pnFont"), QDir::toNativeSeparators(path));
        QVERIFY(f.run("ntmFontDownload"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Font upload on."));
        QCOMPARE(f.panel("pnComm"), QStringLiteral("Try:1"));
        QCOMPARE(f.panel("pnPage"), QStringLiteral("8192"));
        QCOMPARE(f.get<QProgressBar>("pbDownload")->value(), 8192);
        QCOMPARE(f.log.count(0x0591), 8193);
        // This run sends no 0x000F at all, whereas the failed high-speed run below ends with two.
        QCOMPARE(f.log.count(0x000F), 0);
        // Page 3: 232 data bytes, then 0xFF; page 4 all 0xFF.
        const qsizetype page3 = f.log.commands.indexOf(0x0591) + 3;
        QCOMPARE(f.log.payloads[page3].left(8).toHex(), QByteArray("0000000000000300"));
        // 1000-768 = 232 counting bytes, then 24 bytes of 0xFF, making 256.
        QCOMPARE(f.log.payloads[page3].mid(8), counting(1000).mid(768) + QByteArray(24, char(0xFF)));
        QCOMPARE(f.log.payloads[page3 + 1].mid(8), QByteArray(256, char(0xFF)));
    }

    void fontFailureAtHighSpeed()
    {
        // Past the switch both restarts follow a failure, and the reader is back at its speed.
        SimProcess sim;
        // Without times, the fault silences page index 2 on every try. The 3000-byte file spans
        // pages 0 to 11, so the run cannot finish.
        QVERIFY(sim.start({ "--fault", "silent,cmd=0x0591,page=2" }));
        UploadFixture f;
        f.start(sim, false);
        QVERIFY(f.choose("btnFontFile", "dlgFont", f.writeFile(QStringLiteral("a.font"), counting(3000))));
        f.check("chkHiSpeedFont", true);
        f.get<QComboBox>("cmbHiSpeedFont")->setCurrentIndex(3);
        QVERIFY(f.run("ntmFontDownload"));
        // The status shows index 2 as "Page 3/8192", pnComm records three tries, and pnPage holds
        // the two pages that completed.
        QCOMPARE(f.window->statusText(), QStringLiteral("Command error! - Upload Page 3/8192"));
        QCOMPARE(f.panel("pnComm"), QStringLiteral("Try:3"));
        QCOMPARE(f.panel("pnPage"), QStringLiteral("2"));
        // The run's first request carries the payload for the speed selected at index 3.
        QCOMPARE(f.log.payloads.at(0).toHex(), QByteArray("000e100000000000"));
        // The run ends with two 0x000F requests, the two restarts. The connect that follows
        // succeeds, so the reader answers at its own speed again.
        QCOMPARE(f.log.commands.mid(f.log.commands.size() - 2), (QList<std::uint16_t> { 0x000F, 0x000F }));
        QCOMPARE(f.log.payloads.back().toHex(), QByteArray("0000000000000001"));
        QVERIFY(f.connectReader());
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn; each _data slot feeds its
// test one row at a time.
QTEST_MAIN(TestUploadE2e)
#include "test_upload_e2e.moc"
