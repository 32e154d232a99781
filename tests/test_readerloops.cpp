// The input/output test loop and the card polling loop through the real window against the
// simulated reader: what each pass sends, what it shows, stopping, refusing other commands
// while a loop holds the link, closing the window and changing the language during a loop.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "testbytes.h"
#include "texttable.h"
#include "widgets.h"
#include "windowfixture.h"

using namespace q3l;

namespace {
// Removed from payload lists by nonEmpty: an empty 0x1001 payload is a pass that only reads the
// outputs, so what remains are the passes that set them; a zero-filled 8-byte payload is not empty
// and stays.
const QByteArray kEmpty;

// Every request the window puts on the link, in order.
struct Traffic {
    // One logged request: the command code and its payload as sent.
    struct Request {
        std::uint16_t command;
        QByteArray payload;
    };
    // Appended in the order requestSent fires, so indexes follow the order on the link.
    QList<Request> requests;

    // The window is the connection's context object, so the lambda stops being called once the
    // window is destroyed; the lambda holds this, so the Traffic object must outlive any request
    // the window can still send. Key spans are ignored.
    explicit Traffic(TfrmModule *window)
    {
        QObject::connect(&window->transaction(), &Transaction::requestSent, window,
            [this](std::uint16_t command, const QByteArray &payload, const KeySpans &) {
                requests.append({ command, payload });
            });
    }
    int count(std::uint16_t command) const
    {
        // Counts every request with the command, empty read-only payloads included.
        return int(std::count_if(requests.cbegin(), requests.cend(), [command](const Request &r) { return r.command == command; }));
    }
    QList<QByteArray> payloads(std::uint16_t command) const
    {
        QList<QByteArray> out;
        for (const Request &r : requests) {
            if (r.command == command)
                out << r.payload;
        }
        return out;
    }
    // removeAll drops every empty payload, not just the first.
    QList<QByteArray> nonEmpty(std::uint16_t command) const
    {
        QList<QByteArray> out = payloads(command);
        out.removeAll(kEmpty);
        return out;
    }
};

// These helpers look up a widget by object name through the fixture and read one property from it.
QString buttonText(const WindowFixture &f, const char *name)
{
    return f.get<QAbstractButton>(name)->text();
}

QColor panelColour(const WindowFixture &f, const char *name)
{
    // The panel's background is the palette's Window role.
    return f.get<QLabel>(name)->palette().color(QPalette::Window);
}

bool enabled(const WindowFixture &f, const char *name)
{
    // isEnabled is also false when a parent is disabled, so checking a group box or tab covers the
    // controls inside it.
    return f.get(name)->isEnabled();
}

// Starts a loop (the button press returns at once; the window stays busy while it runs).
void press(const WindowFixture &f, const char *name)
{
    f.get<QAbstractButton>(name)->click();
}
} // namespace

// Most slots drive the real window against a simulator process started with command-line options,
// log its requests with Traffic and wait with the QTRY macros, whose timeouts are in milliseconds.
class TestReaderLoops : public QObject
{
    Q_OBJECT
private slots:
    void ioTestPasses_data()
    {
        // Each row runs the loop over a TCP or a pseudo-terminal link.
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void ioTestPasses()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        // The simulated reader starts with DI2 (0x0002) set and DO9 (0x0100) on.
        QVERIFY(sim.start({ "--inputs", "0002", "--outputs", "0100" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);
        f.setText("edAutoDelay", "20");
        Traffic traffic(f.window.get());
        // The pass whose reply is copied into the boxes.
        int copiedAfter = -1;
        connect(f.get<QCheckBox>("chkDO9"), &QCheckBox::toggled, this, [&] {
            if (copiedAfter < 0)
                copiedAfter = traffic.count(0x1001);
        });

        press(f, "btnTestDIDO");
        // The first output request shows the loop is running.
        QTRY_VERIFY_WITH_TIMEOUT(traffic.count(0x1001) >= 1, 15000);
        QCOMPARE(buttonText(f, "btnTestDIDO"), QStringLiteral("Cancel DI/DO test"));
        QCOMPARE(buttonText(f, "btnTestDIDO2"), QStringLiteral("Cancel DI/DO test"));
        // These controls are off for the loop, while the window itself stays enabled and the link
        // stays open.
        for (const char *name : { "pcPort", "btnConnect", "gbDIDONoNc", "btnSetDO", "btnSetDO2" })
            QVERIFY2(!enabled(f, name), name);
        QVERIFY(f.window->isEnabled());
        QVERIFY(f.window->linkOpen());
        // Starting the loop brings the DI/DO tab to the front.
        QCOMPARE(f.get<QTabWidget>("pcMain")->currentWidget(), f.get("tsDIDO"));

        // The reader's outputs reach the boxes only after three passes without a change of
        // the boxes; the copy is then sent once as a change.
        QTRY_VERIFY_WITH_TIMEOUT(traffic.nonEmpty(0x1001).size() == 1, 15000);
        // Four requests were logged when the box changed, and the single set request that follows
        // carries 0x0100 in bytes 2-3, the reader's own DO9.
        QCOMPARE(copiedAfter, 4);
        QCOMPARE(traffic.nonEmpty(0x1001).first().toHex(' '), hex("00 00 01 00 00 00 00 00").toHex(' '));
        // The set DI2 shows white and the clear DI1 red.
        QCOMPARE(f.get<ShapeIndicator>("shDI2")->color(), QColor(Qt::white));
        QCOMPARE(f.get<ShapeIndicator>("shDI1")->color(), QColor(Qt::red));

        // A tick is sent once; unchanged outputs are only read.
        f.check("chkDO3", true);
        // DO3 is bit 2, so the one new set request carries 0x0104, with DO9 still on.
        QTRY_VERIFY_WITH_TIMEOUT(traffic.nonEmpty(0x1001).size() == 2, 15000);
        // At least four more passes after that set must add no further set request.
        const int afterTick = traffic.count(0x1001);
        QTRY_VERIFY_WITH_TIMEOUT(traffic.count(0x1001) >= afterTick + 4, 15000);
        QCOMPARE(traffic.nonEmpty(0x1001).last().toHex(' '), hex("00 00 01 04 00 00 00 00").toHex(' '));
        QCOMPARE(traffic.nonEmpty(0x1001).size(), 2);
        // Every request on the link during the loop is an output request.
        QCOMPARE(traffic.requests.size(), traffic.count(0x1001));

        // The copy's button stops it.
        QVERIFY(f.click("btnTestDIDO2"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QVERIFY(!f.window->linkOpen());
        QCOMPARE(buttonText(f, "btnTestDIDO"), QStringLiteral("Auto DI/DO test"));
        QCOMPARE(buttonText(f, "btnTestDIDO2"), QStringLiteral("Test DI/DO"));
        for (const char *name : { "pcPort", "btnConnect", "gbDIDONoNc", "btnSetDO", "btnSetDO2" })
            QVERIFY2(enabled(f, name), name);
        // No request may follow the stop within 300 ms.
        const int sent = traffic.requests.size();
        QTest::qWait(300);
        QCOMPARE(traffic.requests.size(), sent);
    }

    void runningLight_data()
    {
        // connect decides whether the window learns the model's output count from the reader
        // before the loop.
        QTest::addColumn<bool>("connect");
        QTest::addColumn<QList<int>>("sets");
        // With 4 outputs the light starts from the ticked DO4, so the first set already shows DO1
        // and the light wraps again after DO4; without a connect the window counts 16 outputs and
        // runs on to DO5.
        QTest::newRow("model with 4 outputs") << true << QList<int> { 0x0001, 0x0002, 0x0004, 0x0008, 0x0001 };
        QTest::newRow("16 outputs") << false << QList<int> { 0x0010, 0x0020, 0x0040, 0x0080, 0x0100 };
    }
    void runningLight()
    {
        QFETCH(bool, connect);
        QFETCH(QList<int>, sets);
        SimProcess sim;
        QVERIFY(sim.start({ "--model", "8312" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        if (connect) {
            QVERIFY(f.click("btnConnect"));
            // The model 8312 reports 4 outputs once connected.
            QCOMPARE(f.window->identity().DeviceIoCount, 4);
        }
        // No pause between passes.
        f.setText("edAutoDelay", "0");
        f.check("chkDO4", true);
        // chkDoDemo turns each pass into a running-light step, starting from the ticked DO4.
        f.check("chkDoDemo", true);
        Traffic traffic(f.window.get());
        press(f, "btnTestDIDO");
        // Waits for at least as many set requests as the row expects.
        QTRY_VERIFY_WITH_TIMEOUT(traffic.nonEmpty(0x1001).size() >= sets.size(), 15000);
        QVERIFY(f.click("btnTestDIDO"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        const QList<QByteArray> sent = traffic.nonEmpty(0x1001);
        for (int i = 0; i < sets.size(); ++i) {
            // The expected payload is all zero except the output mask, high byte in byte 2 and low
            // byte in byte 3.
            QByteArray expected(8, '\0');
            expected[2] = char(sets[i] >> 8);
            expected[3] = char(sets[i] & 0xFF);
            QCOMPARE(sent[i].toHex(' '), expected.toHex(' '));
        }
        // While the light runs the boxes are never overwritten from the replies: every pass sets.
        QCOMPARE(traffic.payloads(0x1001).size(), sent.size());
    }

    // A reader that never answers: stopping either loop must end in an error status, a closed link
    // and a red indicator.
    void silentReaderEndsInFailure()
    {
        SimProcess sim;
        QVERIFY(sim.start({ "--fault", "silent" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText("edAutoDelay", "0");
        f.setText("edReadDelay", "0");
        Traffic traffic(f.window.get());
        // Both loops run in turn on the same window and simulator.
        for (const char *button : { "btnTestDIDO", "btnAutoRead" }) {
            const int before = traffic.requests.size();
            press(f, button);
            // Two requests after the press show the loop keeps sending though no reply comes.
            QTRY_VERIFY_WITH_TIMEOUT(traffic.requests.size() >= before + 2, 15000);
            QVERIFY(f.click(button));
            QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
            QVERIFY(!f.window->linkOpen());
            QCOMPARE(f.window->indicatorColor(), QColor(0xFF, 0, 0));
        }
    }

    // Rows: the loop's start button and the text it must show again afterwards.
    void loopThatCannotOpenReturnsToIdle_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("idle");
        QTest::newRow("inputs and outputs") << "btnTestDIDO"
                                            << "Auto DI/DO test";
        QTest::newRow("cards") << "btnAutoRead"
                               << "Auto Read";
    }
    void loopThatCannotOpenReturnsToIdle()
    {
        QFETCH(QString, button);
        QFETCH(QString, idle);
        WindowFixture f;
        f.open();
        // Selects the serial tab and a device path that cannot be opened.
        f.get<QTabWidget>("pcPort")->setCurrentWidget(f.get("tsCom"));
        f.get<QComboBox>("cmbPort")->setCurrentText(QStringLiteral("/nonexistent/ttyQ3L"));
        // The click returns once the connect has failed.
        QVERIFY(f.click(qPrintable(button)));
        QVERIFY2(f.window->statusText().startsWith(QLatin1String("Connect device error!")), qPrintable(f.window->statusText()));
        QCOMPARE(buttonText(f, qPrintable(button)), idle);
        // Every control the loops disable must be enabled again.
        for (const char *name : { "pcPort", "btnConnect", "gbDIDONoNc", "btnSetDO", "gbLedMode", "gbInterface", "gbReaderAction" })
            QVERIFY2(enabled(f, name), name);
        QVERIFY(f.text("edCmdTX").isEmpty());
    }

    // Rows: a model to connect first, the card's flag and the expected pulsed outputs, as in
    // pulsedOutputs: channel 1 is DO1 and DO3, or DO1 and DO2 with 2 outputs, and channel 2 is DO2
    // and DO4.
    void cardPulsesOutputs_data()
    {
        QTest::addColumn<QString>("model"); // connect to this model first; empty: 16 outputs
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("outputs");
        QTest::newRow("channel 1") << ""
                                   << "0100" << 0x05;
        QTest::newRow("channel 1, model with 2 outputs") << "8311"
                                                         << "0100" << 0x03;
        QTest::newRow("channel 2") << ""
                                   << "0200" << 0x0A;
    }
    void cardPulsesOutputs()
    {
        QFETCH(QString, model);
        QFETCH(QString, flag);
        QFETCH(int, outputs);
        SimProcess sim;
        // The card comes on the third status poll with DI1 and DI2 set; when the model column is
        // empty the simulator runs 8133 and the window, not connected, counts 16 outputs.
        QVERIFY(
            sim.start({ "--card", "ABCD1234,flag=" + flag + ",at=3", "--inputs", "0003", "--model", model.isEmpty() ? "8133" : model }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        if (!model.isEmpty())
            QVERIFY(f.click("btnConnect"));
        // 5 ms between polls.
        f.setText("edReadDelay", "5");
        // The reader action chosen here is sent after the card as 0x0201 with payload 00 04, as
        // checked below.
        f.get<QComboBox>("cmbReadAction")->setCurrentText(QStringLiteral("MSG Scan"));
        // chkWieDoTest makes a card read pulse the outputs.
        f.check("chkWieDoTest", true);
        Traffic traffic(f.window.get());
        press(f, "btnAutoRead");
        // The first poll shows the loop is running; its controls are off and the reader tab is in
        // front.
        QTRY_VERIFY_WITH_TIMEOUT(traffic.count(0x0101) >= 1, 15000);
        QCOMPARE(buttonText(f, "btnAutoRead"), QStringLiteral("Cancel Read"));
        for (const char *name : { "pcPort", "btnConnect", "gbLedMode", "gbCardType", "gbInterface", "gbReaderAction" })
            QVERIFY2(!enabled(f, name), name);
        QCOMPARE(f.get<QTabWidget>("pcMain")->currentWidget(), f.get("tsReader"));

        // The UID is shown last byte first, on a yellow panel.
        QTRY_COMPARE_WITH_TIMEOUT(f.get<QLabel>("pnReadID")->text(), QStringLiteral("UID:00000000ABCD1234"), 15000);
        QCOMPARE(f.get<QLabel>("pnReadType")->text(), QStringLiteral("0001"));
        QCOMPARE(f.get<QLabel>("pnReadFlag")->text(), flag);
        QCOMPARE(f.get<QLabel>("pnReadDI")->text(), QStringLiteral("DI:0003 DO:0000"));
        QCOMPARE(panelColour(f, "pnReadID"), QColor(0xFF, 0xFF, 0x00));
        // The output hold is read while the card is shown; the walk over the log below measures it
        // in polls.
        QCOMPARE(f.window->counters().OutputHoldPasses, 30);
        // The four card boxes show the pulsed outputs while the hold lasts.
        for (int k = 0; k < 4; ++k)
            QCOMPARE(f.get<QCheckBox>(qPrintable(QStringLiteral("chkCardDo%1").arg(k + 1)))->isChecked(), bool((outputs >> k) & 1));

        // The card poll, the reader action, the pulse; the outputs go off 30 polls later.
        QByteArray off(8, '\0');
        // The pulse puts the outputs in byte 3, and the release sends all eight bytes zero, which
        // nonEmpty keeps because it is not empty.
        QByteArray on(8, '\0');
        on[3] = char(outputs);
        // Waits until the last set request is the release.
        QTRY_VERIFY_WITH_TIMEOUT(traffic.nonEmpty(0x1001).size() >= 2 && traffic.nonEmpty(0x1001).last() == off, 30000);
        QVERIFY(f.click("btnAutoRead"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QVERIFY(!f.window->linkOpen());
        QCOMPARE(buttonText(f, "btnAutoRead"), QStringLiteral("Auto Read"));
        for (const char *name : { "pcPort", "btnConnect", "gbLedMode", "gbCardType", "gbInterface", "gbReaderAction" })
            QVERIFY2(enabled(f, name), name);

        // Walks the log counting status polls: the third one is the card poll, which must be
        // followed at once by the reader action and then the pulse.
        const auto &r = traffic.requests;
        int polls = 0;
        int cardPoll = -1;
        int offAfterPolls = -1;
        for (int i = 0; i < r.size(); ++i) {
            if (r[i].command == 0x0101 && ++polls == 3) {
                cardPoll = polls;
                QVERIFY(i + 2 < r.size());
                QCOMPARE(r[i + 1].command, std::uint16_t(0x0201));
                QCOMPARE(r[i + 1].payload.toHex(' '), hex("00 04 00 00 00 00 00 00").toHex(' '));
                QCOMPARE(r[i + 2].command, std::uint16_t(0x1001));
                QCOMPARE(r[i + 2].payload.toHex(' '), on.toHex(' '));
            }
            // Records the poll count at the first release after the card poll, whose distance from
            // the card poll must equal the hold of 30.
            if (r[i].command == 0x1001 && cardPoll > 0 && r[i].payload == off && offAfterPolls < 0)
                offAfterPolls = polls;
        }
        QCOMPARE(offAfterPolls - cardPoll, 30);
        // The reader action follows card reads only.
        QCOMPARE(traffic.count(0x0201), 1);
        // All card boxes are cleared after the release.
        for (int k = 1; k <= 4; ++k)
            QVERIFY(!f.get<QCheckBox>(qPrintable(QStringLiteral("chkCardDo%1").arg(k)))->isChecked());
    }

    void keysAndStatus()
    {
        SimProcess sim;
        // Two keys, at polls 2 and 40, over a pseudo-terminal link, with outputs 0x0240 on.
        QVERIFY(sim.start({ "--key", "1234#,at=2", "--key", "1234567890ABCDEF,at=40", "--outputs", "0240" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, false);
        f.setText("edReadDelay", "5");
        f.get<QComboBox>("cmbReadAction")->setCurrentText(QStringLiteral("MSG Scan"));
        Traffic traffic(f.window.get());
        press(f, "btnAutoRead");
        // The first key is shown as typed, with type 1000.
        QTRY_COMPARE_WITH_TIMEOUT(f.get<QLabel>("pnReadID")->text(), QStringLiteral("KEY:1234#"), 15000);
        QCOMPARE(f.get<QLabel>("pnReadType")->text(), QStringLiteral("1000"));
        // Status-only replies refresh the status panels in light blue and keep the key shown.
        QTRY_COMPARE_WITH_TIMEOUT(panelColour(f, "pnReadID"), kSkyBlue, 15000);
        QCOMPARE(f.get<QLabel>("pnReadID")->text(), QStringLiteral("KEY:1234#"));
        QCOMPARE(f.get<QLabel>("pnReadType")->text(), QStringLiteral("0000"));
        // The status panels follow the reader's outputs, 0x0240.
        QCOMPARE(f.get<QLabel>("pnReadDI")->text(), QStringLiteral("DI:0000 DO:0240"));
        // The second, 16-character key replaces the first at poll 40.
        QTRY_COMPARE_WITH_TIMEOUT(f.get<QLabel>("pnReadID")->text(), QStringLiteral("KEY:1234567890ABCDEF"), 15000);
        QVERIFY(f.click("btnAutoRead"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // No reader action for key entries, and no output set without a change.
        QCOMPARE(traffic.count(0x0201), 0);
        QCOMPARE(traffic.count(0x1001), 0);
        // Nothing but status polls reached the link.
        QCOMPARE(traffic.requests.size(), traffic.count(0x0101));
    }

    void otherCommandsRefusedWhileALoopRuns_data()
    {
        // Rows: the loop's start button and the command code its passes send.
        QTest::addColumn<QString>("loop");
        QTest::addColumn<QString>("command");
        QTest::newRow("input/output test") << "btnTestDIDO"
                                           << "0x1001";
        QTest::newRow("card polling") << "btnAutoRead"
                                      << "0x0101";
    }
    void otherCommandsRefusedWhileALoopRuns()
    {
        QFETCH(QString, loop);
        QFETCH(QString, command);
        const std::uint16_t code = std::uint16_t(command.toUInt(nullptr, 16));
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText("edAutoDelay", "20");
        f.setText("edReadDelay", "20");
        f.setText("edCommandSend", "0001");
        Traffic traffic(f.window.get());
        press(f, qPrintable(loop));
        // Two passes show the loop holds the link.
        QTRY_VERIFY_WITH_TIMEOUT(traffic.count(code) >= 2, 15000);
        // Every refused press must show this English text, the one for a held link.
        const QString refused = TextTable::instance().text(TextLinkHeld, English);
        const QString otherLoop = loop == QLatin1String("btnTestDIDO") ? QStringLiteral("btnAutoRead") : QStringLiteral("btnTestDIDO");
        // The other loop's idle text is kept to show that its press started nothing.
        const QString otherIdle = buttonText(f, qPrintable(otherLoop));
        // Each of these presses is refused at once, with the link still open and the window still
        // busy.
        for (const QString &button : { QStringLiteral("btnGetAutoMode"), QStringLiteral("btnSendCommand"),
                 QStringLiteral("btnSetMessageMode"), otherLoop, QStringLiteral("btnTestDIDO2") }) {
            if (button == QLatin1String("btnTestDIDO2") && loop == QLatin1String("btnTestDIDO"))
                continue; // that one stops this loop
            press(f, qPrintable(button));
            QCOMPARE(f.window->statusText(), refused);
            QVERIFY(f.window->linkOpen());
            QVERIFY(f.window->isBusy());
        }
        // The other loop's button keeps its idle text and the running loop its cancel text.
        QCOMPARE(buttonText(f, qPrintable(otherLoop)), otherIdle);
        QCOMPARE(buttonText(f, qPrintable(loop)),
            loop == QLatin1String("btnTestDIDO") ? QStringLiteral("Cancel DI/DO test") : QStringLiteral("Cancel Read"));
        // The loop goes on with nothing but its own traffic.
        const int before = traffic.count(code);
        QTRY_VERIFY_WITH_TIMEOUT(traffic.count(code) >= before + 2, 15000);
        // This covers the whole log, from before the refused presses, so none of them put a
        // request on the link.
        for (const auto &r : traffic.requests)
            QCOMPARE(r.command, code);
        QVERIFY(f.click(qPrintable(loop)));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // Afterwards commands run again.
        QVERIFY(f.click("btnGetAutoMode"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
    }

    void closingTheWindowEndsTheLoop_data()
    {
        QTest::addColumn<QString>("loop");
        QTest::addColumn<QString>("idle");
        QTest::newRow("input/output test") << "btnTestDIDO"
                                           << "Auto DI/DO test";
        QTest::newRow("card polling") << "btnAutoRead"
                                      << "Auto Read";
    }
    void closingTheWindowEndsTheLoop()
    {
        QFETCH(QString, loop);
        QFETCH(QString, idle);
        SimProcess sim;
        // A card scripted for poll 2.
        QVERIFY(sim.start({ "--card", "1234,at=2" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText("edAutoDelay", "20");
        f.setText("edReadDelay", "20");
        Traffic traffic(f.window.get());
        press(f, qPrintable(loop));
        // Three requests show the loop is under way before the close.
        QTRY_VERIFY_WITH_TIMEOUT(traffic.requests.size() >= 3, 15000);
        // Closing must end the loop: the window hides, leaves its busy state, closes the link,
        // restores the idle text and sends nothing more within 400 ms.
        f.window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isVisible(), 15000);
        QVERIFY(!f.window->isBusy());
        QVERIFY(!f.window->linkOpen());
        QCOMPARE(buttonText(f, qPrintable(loop)), idle);
        const int sent = traffic.requests.size();
        QTest::qWait(400);
        QCOMPARE(traffic.requests.size(), sent);
    }

    void windowDestroyedDuringALoop_data()
    {
        QTest::addColumn<QString>("loop");
        QTest::addColumn<QString>("waitingIn");
        // Each loop gets two rows, one destroyed during the pause between passes and one while a
        // request waits for its reply; btnWieCard is a third loop besides the two above.
        for (const char *loop : { "btnTestDIDO", "btnAutoRead", "btnWieCard" }) {
            QTest::addRow("%s, in the pause", loop) << loop << "pause";
            QTest::addRow("%s, in the transaction", loop) << loop << "transaction";
        }
    }
    void windowDestroyedDuringALoop()
    {
        // Nothing resumes into the destroyed window (a crash here fails the run).
        QFETCH(QString, loop);
        QFETCH(QString, waitingIn);
        const bool inPause = waitingIn == QLatin1String("pause");
        SimProcess sim;
        // Pause rows use 400 ms between passes; transaction rows make the simulator answer 400 ms
        // late with no pause, so the window is destroyed while one or the other is pending.
        QVERIFY(sim.start(inPause ? QStringList() : QStringList { "--fault", "delay=400" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText("edAutoDelay", inPause ? "400" : "0");
        f.setText("edReadDelay", inPause ? "400" : "0");
        Traffic traffic(f.window.get());
        press(f, qPrintable(loop));
        QTRY_VERIFY_WITH_TIMEOUT(traffic.requests.size() >= 1, 15000);
        // 150 ms after the first request falls inside the 400 ms wait.
        QTest::qWait(150);
        f.window.reset();
        // 800 ms is past the pending pause or reply, so anything left to resume into the window
        // would run now.
        QTest::qWait(800);
    }

    void languageChangeKeepsTheCancelText()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText("edAutoDelay", "20");
        f.setText("edReadDelay", "20");
        // Texts are taken from the table by id for each language, so the checks hold whatever the
        // translations read.
        const TextTable &table = TextTable::instance();
        Traffic traffic(f.window.get());

        press(f, "btnTestDIDO");
        QTRY_VERIFY_WITH_TIMEOUT(traffic.count(0x1001) >= 1, 15000);
        // Switches to simplified Chinese while the DI/DO loop runs.
        f.get<QAction>("mnuSimplified")->trigger();
        // Both DI/DO buttons keep the loop's running text in the new language, and the idle card
        // button its start text.
        QCOMPARE(buttonText(f, "btnTestDIDO"), table.text(334, SimplifiedChinese));
        QCOMPARE(buttonText(f, "btnTestDIDO2"), table.text(334, SimplifiedChinese));
        QCOMPARE(buttonText(f, "btnAutoRead"), table.text(298, SimplifiedChinese));
        QVERIFY(f.click("btnTestDIDO"));
        // After the stop the DI/DO button shows its idle text in the new language, and the status
        // the ok text.
        QCOMPARE(buttonText(f, "btnTestDIDO"), table.text(331, SimplifiedChinese));
        QCOMPARE(f.window->statusText(), table.text(586, SimplifiedChinese));

        press(f, "btnAutoRead");
        QTRY_VERIFY_WITH_TIMEOUT(traffic.count(0x0101) >= 1, 15000);
        // The same while the card loop runs, switching to traditional Chinese.
        f.get<QAction>("mnuTraditional")->trigger();
        QCOMPARE(buttonText(f, "btnAutoRead"), table.text(301, TraditionalChinese));
        // The idle DI/DO button uses id 331, the same it showed right after its stop above.
        QCOMPARE(buttonText(f, "btnTestDIDO"), table.text(331, TraditionalChinese));
        // The stop press shows the start text at once; the loop ends after its pass.
        press(f, "btnAutoRead");
        QCOMPARE(buttonText(f, "btnAutoRead"), table.text(298, TraditionalChinese));
        // The loop is over once the window is no longer busy; its final status uses the same id as
        // the first stop.
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isBusy(), 15000);
        QCOMPARE(f.window->statusText(), table.text(586, TraditionalChinese));
    }
};

QTEST_MAIN(TestReaderLoops)
#include "test_readerloops.moc"
