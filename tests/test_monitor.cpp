// Traffic monitor: what it records of real exchanges with the simulated reader, the ring, the
// exports read back, the panel's filters and pause, and keys kept out of everything.
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>

#include <QCoroTask>

#include "commandhost.h"
#include "commoptions.h"
#include "trafficexport.h"
#include "trafficmodel.h"
#include "trafficpanel.h"
#include "trafficrecorder.h"
#include "transport.h"
#include "windowfixture.h"

using namespace q3l;

namespace {

// Points the serial link at the simulator's pseudo-terminal with one fixed baud string, so both
// tests that open a real link here open it the same way.
LinkSettings ptyLink(const SimProcess &sim)
{
    LinkSettings s;
    s.comPortName = sim.ptyPath();
    s.comBaudRate = QStringLiteral("115200,n,8,1");
    return s;
}

// "tx frame ok", "rx raw noise-skipped", ...
QStringList shapes(const QList<TrafficEntry> &entries)
{
    // Reduces each entry to "direction kind outcome" so that a whole recording can be compared as
    // one string list; bytes, times and link text are checked separately where they matter.
    QStringList out;
    for (const TrafficEntry &e : entries) {
        out << QStringLiteral("%1 %2 %3")
                   .arg(e.direction == TrafficDirection::Tx ? "tx" : "rx", e.frame ? "frame" : "raw", outcomeKey(e.outcome));
    }
    return out;
}

// Plays one exchange through a tap as a transaction would report it.
void play(TrafficTap &tap, std::uint16_t command, const QByteArray &payload, const QByteArray &received, ExchangeEnd end)
{
    // The request is built with the same default Addressing that is passed to frameSent, so the
    // tap sees a frame that agrees with the addressing it is told about.
    Addressing a;
    tap.frameSent(buildRequest(a, command, payload), a, command, {});
    // Received bytes are fed only when there are some, so a time-out with nothing received reports
    // just the sent frame and the end, which is one entry instead of two.
    if (!received.isEmpty())
        tap.bytesReceived(received);
    tap.exchangeEnded(end);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so a missing export makes the later content checks
    // fail instead of crashing the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestMonitor : public QObject
{
    Q_OBJECT
private slots:
    // One exchange over the pseudo-terminal, with the reader misbehaving as the row says.
    void entriesOfAnExchange_data()
    {
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("replyCrc"); // CrcState of the reply frame, -1: no reply frame
        // With no fault the simulator answers once: a request entry and a reply entry, both ok.
        QTest::newRow("plain") << QStringList() << QStringList { "tx frame ok", "rx frame ok" } << int(CrcState::Ok);
        // A bad CRC on the reply marks both entries crc-error, yet the request's own CRC state
        // stays Ok (checked below); only the reply frame carries CrcState::Bad.
        QTest::newRow("CRC failure") << QStringList { "--fault", "badcrc" } << QStringList { "tx frame crc-error", "rx frame crc-error" }
                                     << int(CrcState::Bad);
        // The junk ahead of the reply is recorded as a raw Rx entry of its own, ahead of the
        // frame, instead of being merged into it.
        QTest::newRow("noise before the reply")
            << QStringList { "--fault", "noise" } << QStringList { "tx frame ok", "rx raw noise-skipped", "rx frame ok" }
            << int(CrcState::Ok);
        // Nothing comes back, so only the request exists, marked timeout, and -1 says no Rx frame
        // is to be found.
        QTest::newRow("time-out") << QStringList { "--fault", "silent" } << QStringList { "tx frame timeout" } << -1;
        // The bytes left behind by a frame that never completes are recorded after the time-out as
        // a raw incomplete entry.
        QTest::newRow("stray 0x06 starts a frame that never completes")
            << QStringList { "--fault", "stray06" } << QStringList { "tx frame timeout", "rx raw incomplete" } << -1;
        // Bytes after a complete reply become a raw entry after the frame, while both frames keep
        // the ok outcome.
        QTest::newRow("trailing bytes") << QStringList { "--fault", "trailing" }
                                        << QStringList { "tx frame ok", "rx frame ok", "rx raw trailing" } << int(CrcState::Ok);
    }
    void entriesOfAnExchange()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(QStringList, expected);
        QFETCH(int, replyCrc);
        SimProcess sim;
        // The simulator answers as reader 7, matching the ById addressing set on the transaction
        // below.
        QVERIFY2(sim.start(simOptions + QStringList { "--id", "7" }), qPrintable(sim.error()));
        Link link;
        QVERIFY(QCoro::waitFor(link.open(ptyLink(sim))));
        Transaction t(&link);
        t.addressing = Addressing { AddressMode::ById, 7, 0, true };
        TrafficRecorder recorder;
        // The link text differs from the real pty path, so the check on request.link shows that
        // entries take their link text from this callback and not from the link itself.
        recorder.attach(t, [] { return QStringLiteral("COM9 115200,n,8,1"); });

        // The result is ignored because several rows expect the exchange to fail; the outcome is
        // judged from the recorded entries.
        QCoro::waitFor(t.TransactCommand(0x0204, QByteArray()));
        const QList<TrafficEntry> entries = recorder.entries();
        QCOMPARE(shapes(entries), expected);

        // Every row expects the request first, so first() is never taken on an empty list when the
        // shape check above has passed.
        const TrafficEntry &request = entries.first();
        QCOMPARE(request.bytes, buildRequest(t.addressing, 0x0204, QByteArray()));
        QCOMPARE(request.link, QStringLiteral("COM9 115200,n,8,1"));
        QCOMPARE(addressText(request.addressing), QStringLiteral("ID 7"));
        QCOMPARE(commandText(request.command), QStringLiteral("0x0204 LED/buzzer mode"));
        QCOMPARE(request.crc, CrcState::Ok);
        // Every entry, raw ones included, carries the command of the exchange, and none is stamped
        // earlier than the request.
        for (const TrafficEntry &e : entries) {
            QVERIFY(e.msecsSinceEpoch >= request.msecsSinceEpoch);
            QCOMPARE(e.command, std::optional<std::uint16_t>(0x0204));
        }
        // Takes the first Rx frame; in the noise row the raw entry before it is skipped because
        // its frame flag is false.
        const auto reply = std::find_if(
            entries.begin(), entries.end(), [](const TrafficEntry &e) { return e.frame && e.direction == TrafficDirection::Rx; });
        // A reply frame must exist exactly when the row gives a CRC state, and must be absent when
        // the row gives -1.
        QCOMPARE(reply != entries.end(), replyCrc >= 0);
        if (reply != entries.end()) {
            QCOMPARE(int(reply->crc), replyCrc);
            QCOMPARE(addressText(reply->addressing), QStringLiteral("ID 7"));
            // The same payload is expected in every row with a reply, the CRC-failure row
            // included, so the payload is still shown from a frame whose CRC failed.
            QCOMPARE(payloadHex(*reply), QStringLiteral("00 01 00 1E 00 1E 00 00"));
        }
    }

    void replyAfterItsDeadlineIsLate()
    {
        // The first request's reply comes after its time-out; the next request finds it waiting.
        SimProcess sim;
        // Holds back only the reply to command 0204, so the first exchange times out while the
        // second, a different command, is answered at once.
        QVERIFY2(sim.start({ "--fault", "delay=700,cmd=0204" }), qPrintable(sim.error()));
        Link link;
        QVERIFY(QCoro::waitFor(link.open(ptyLink(sim))));
        Transaction t(&link);
        TrafficRecorder recorder;
        recorder.attach(t, [] { return QStringLiteral("pty"); });
        // The first exchange returns false because its deadline passes before the held-back reply.
        QVERIFY(!QCoro::waitFor(t.TransactCommand(0x0204, QByteArray())));
        // Gives the held-back reply time to reach the link before the second request is sent.
        QTest::qWait(500);
        QVERIFY(QCoro::waitFor(t.TransactCommand(0x0001, QByteArray::fromHex("0001000000000000"))));
        const QList<TrafficEntry> entries = recorder.entries();
        QCOMPARE(shapes(entries), (QStringList { "tx frame timeout", "rx raw late", "tx frame ok", "rx frame ok" }));
        // The late bytes are recorded while the second exchange runs, yet they are tagged with
        // 0x0204, the command of the exchange that timed out.
        QCOMPARE(entries[1].command, std::optional<std::uint16_t>(0x0204));
        // The late entry keeps the whole reply from its first byte, 0x06, the byte the stray06 row
        // shows starts a frame.
        QVERIFY(entries[1].bytes.startsWith('\x06'));
    }

    void ringKeepsTheLastEntries()
    {
        // A font upload's worth of exchanges: 8,192 requests of 256 bytes and their replies.
        TrafficRecorder recorder;
        // The tap is driven directly through play, with no Transaction or link, so the ring is
        // filled quickly.
        TrafficTap tap(recorder, [] { return QStringLiteral("COM1 115200,n,8,1"); });
        const QByteArray page(256, '\x5A');
        const QByteArray reply = buildReply(Addressing(), 0x0591, QByteArray());
        // Each exchange records two entries, a Tx frame and an Rx frame, so 16,384 entries pass
        // through a ring that keeps only kCapacity of them.
        for (int i = 0; i < 8192; ++i)
            play(tap, 0x0591, page, reply, ExchangeEnd::Ok);
        QCOMPARE(recorder.size(), TrafficRecorder::kCapacity);
        // nextSequence counts every entry ever recorded, dropped ones included, starting at 0, so
        // it reaches 16,384.
        QCOMPARE(recorder.nextSequence(), quint64(2 * 8192));
        // The oldest kept entry is the total minus the capacity; for a capacity of 10,000 it would
        // be 16,384 − 10,000 = 6,384.
        QCOMPARE(recorder.at(0).sequence, quint64(2 * 8192 - TrafficRecorder::kCapacity));
        // at() counts from the oldest, so the last index is the newest entry: the reply of the
        // final exchange.
        QCOMPARE(recorder.at(recorder.size() - 1).direction, TrafficDirection::Rx);
        const QList<TrafficEntry> all = recorder.entries();
        QCOMPARE(all.size(), TrafficRecorder::kCapacity);
        // After wrapping, the kept sequences must still run without gaps or reordering.
        for (int i = 1; i < all.size(); ++i)
            QCOMPARE(all[i].sequence, all[i - 1].sequence + 1);

        // The model shows a snapshot; rows appear only after refresh().
        TrafficModel model(recorder);
        model.refresh();
        QCOMPARE(model.rowCount(), TrafficRecorder::kCapacity);
        // 100 more exchanges add 200 entries; the row count stays at capacity and the last row
        // follows the newest sequence.
        for (int i = 0; i < 100; ++i)
            play(tap, 0x0591, page, reply, ExchangeEnd::Ok);
        model.refresh();
        QCOMPARE(model.rowCount(), TrafficRecorder::kCapacity);
        QCOMPARE(model.rows().last().sequence, recorder.nextSequence() - 1);
    }

    void exportsReadBack()
    {
        TrafficRecorder recorder;
        qint64 now = 1700000000123;
        // Replaces the clock with a counter that advances 1 ms per call, so timestamps are fixed
        // and distinct; the first entry gets exactly 1700000000123.
        recorder.clock = [&now] { return now++; };
        TrafficTap tap(recorder, [] { return QStringLiteral("127.0.0.1:8887"); });
        const QByteArray reply = buildReply(Addressing(), 0x0204, QByteArray::fromHex("0001001E001E0000"));
        // Three noise bytes ahead of the reply give tx frame, rx raw noise-skipped and rx frame;
        // the time-out below adds one Tx entry, four in all.
        play(tap, 0x0204, QByteArray(), QByteArray::fromHex("00FF55") + reply, ExchangeEnd::Ok);
        play(tap, 0x7777, QByteArray::fromHex("0102"), QByteArray(), ExchangeEnd::Timeout);
        const QList<TrafficEntry> entries = recorder.entries();
        QCOMPARE(entries.size(), 4);

        QTemporaryDir dir;
        const QString textPath = dir.filePath("traffic.txt");
        const QString jsonPath = dir.filePath("traffic.jsonl");
        QVERIFY(exportTraffic(entries, textPath, TrafficExportForm::Text));
        QVERIFY(exportTraffic(entries, jsonPath, TrafficExportForm::JsonLines));

        // SkipEmptyParts drops the empty piece after the final newline, leaving one line per
        // entry.
        const QStringList lines = QString::fromUtf8(readFile(textPath)).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), entries.size());
        QVERIFY2(lines[0].startsWith(timeText(1700000000123)), qPrintable(lines[0]));
        // The default Addressing prints "-" for the address and "no CRC", and an empty payload
        // leaves "payload:" with nothing after it.
        QVERIFY2(
            lines[0].contains("TX frame  127.0.0.1:8887  -  0x0204 LED/buzzer mode  no CRC  ok  payload:   bytes: 05 00 04 80 00 02 04"),
            qPrintable(lines[0]));
        // The noise entry holds exactly the three prefix bytes, split off from the reply that
        // follows.
        QVERIFY2(lines[1].contains("RX raw") && lines[1].contains("noise skipped") && lines[1].endsWith("bytes: 00 FF 55"),
            qPrintable(lines[1]));
        QVERIFY2(lines[2].contains("RX frame") && lines[2].contains("payload: 00 01 00 1E 00 1E 00 00"), qPrintable(lines[2]));
        // An unknown command is printed without a name, and a timed-out request still shows its
        // payload.
        QVERIFY2(lines[3].contains("0x7777  no CRC  time-out  payload: 01 02"), qPrintable(lines[3]));

        const QList<QByteArray> json = readFile(jsonPath).split('\n');
        QCOMPARE(json.size(), entries.size() + 1); // the last line ends in a newline too
        for (int i = 0; i < entries.size(); ++i) {
            QJsonParseError error;
            const QJsonObject o = QJsonDocument::fromJson(json[i], &error).object();
            QCOMPARE(error.error, QJsonParseError::NoError);
            // toInteger keeps 64-bit values such as the millisecond stamps whole.
            QCOMPARE(o.value("seq").toInteger(), qint64(entries[i].sequence));
            QCOMPARE(o.value("ms").toInteger(), entries[i].msecsSinceEpoch);
            QCOMPARE(o.value("dir").toString(), entries[i].direction == TrafficDirection::Tx ? "tx" : "rx");
            QCOMPARE(o.value("kind").toString(), entries[i].frame ? "frame" : "raw");
            QCOMPARE(o.value("outcome").toString(), outcomeKey(entries[i].outcome));
            QCOMPARE(o.value("bytes").toString(), bytesHex(entries[i]));
            QCOMPARE(o.value("link").toString(), QStringLiteral("127.0.0.1:8887"));
        }
        const QJsonObject first = QJsonDocument::fromJson(json[0]).object();
        QCOMPARE(first.value("command").toInt(), 0x0204);
        QCOMPARE(first.value("name").toString(), QStringLiteral("LED/buzzer mode"));
        // JSON writes default addressing as "none" where the text form shows "-".
        QCOMPARE(first.value("addressing").toString(), QStringLiteral("none"));
        // json[2] is the reply frame, the third entry, whose payload is decoded from the frame.
        QCOMPARE(QJsonDocument::fromJson(json[2]).object().value("payload").toString(), QStringLiteral("00 01 00 1E 00 1E 00 00"));

        // A file that cannot be written is reported and leaves nothing behind.
        QString why;
        // The "missing" folder does not exist, so the file cannot be created; the failure comes
        // back with a reason in why.
        QVERIFY(!exportTraffic(entries, dir.filePath("missing/traffic.txt"), TrafficExportForm::Text, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("missing/traffic.txt")));
    }

    void panelFiltersAndPauses()
    {
        TrafficRecorder recorder;
        TrafficTap tap(recorder, [] { return QStringLiteral("COM1 19200,e,8,1"); });
        TrafficPanel panel(recorder);
        const QByteArray reply = buildReply(Addressing(), 0x0204, QByteArray(8, '\0'));
        // Two answered exchanges give two entries each and the time-out gives one: five rows.
        play(tap, 0x0204, QByteArray(), reply, ExchangeEnd::Ok);
        play(tap, 0x0001, QByteArray(), QByteArray(), ExchangeEnd::Timeout);
        play(tap, 0x0204, QByteArray(), reply, ExchangeEnd::Ok);
        panel.refresh();
        QCOMPARE(panel.model()->rowCount(), 5);

        auto *commands = panel.findChild<QComboBox *>("cmbTrafficCommand");
        auto *outcomes = panel.findChild<QComboBox *>("cmbTrafficOutcome");
        QCOMPARE(commands->count(), 3); // All, 0x0001, 0x0204
        // Items are selected by their data; filtering on 0x0204 leaves the four entries of its two
        // exchanges.
        commands->setCurrentIndex(commands->findData(0x0204));
        QCOMPARE(panel.model()->rowCount(), 4);
        // Filters combine: no 0x0204 exchange timed out, so nothing is left.
        outcomes->setCurrentIndex(outcomes->findData(int(TrafficOutcome::Timeout)));
        QCOMPARE(panel.model()->rowCount(), 0);
        // Index 0 clears the command filter, leaving only the timed-out 0x0001 request.
        commands->setCurrentIndex(0);
        QCOMPARE(panel.model()->rowCount(), 1);
        QCOMPARE(panel.model()->rows().first().command, std::optional<std::uint16_t>(0x0001));
        // The outcome filter is reset so the pause check below counts every row.
        outcomes->setCurrentIndex(0);

        // Paused, the view stands still while the recording goes on.
        panel.findChild<QCheckBox *>("chkTrafficPause")->setChecked(true);
        // The recorder grows by two entries to seven, while the paused view stays at five even
        // after refresh().
        play(tap, 0x0204, QByteArray(), reply, ExchangeEnd::Ok);
        panel.refresh();
        QCOMPARE(recorder.size(), 7);
        QCOMPARE(panel.model()->rowCount(), 5);
        // Unpausing brings the view up to date by itself, with no refresh() call in between.
        panel.findChild<QCheckBox *>("chkTrafficPause")->setChecked(false);
        QCOMPARE(panel.model()->rowCount(), 7);
    }

    void keysNeverReachThePanelOrAFile()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        // Second argument true connects over TCP.
        f.useSim(sim, true);
        // With CRC on, the request ends in two CRC bytes, which the export checks below must find
        // masked.
        f.check("chkCmdCRC", true);
        f.window->findChild<QAction *>("mnuTraffic")->trigger();
        TrafficPanel *panel = f.window->trafficPanel();
        QVERIFY(panel->isVisible());

        // A communication key typed into its box and set.
        const QString typed = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90");
        // 32 hex digits give a 16-byte key.
        f.setText("edAESKey", typed);
        QVERIFY(f.click("btnSetAES"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));

        panel->refresh();
        const QList<TrafficEntry> &rows = panel->model()->rows();
        // Two rows: the set-key request and its reply.
        QCOMPARE(rows.size(), 2);
        const TrafficEntry &request = rows.first();
        const QByteArray key = QByteArray::fromHex(typed.toLatin1());
        // The recorded bytes do not contain the key, so nothing built from the entry can show it
        // in the clear.
        QVERIFY(!request.bytes.contains(key));
        const QString shown = panel->model()->data(panel->model()->index(0, TrafficModel::ColPayload)).toString();
        // Only the key bytes are masked; the bytes ahead of them are still shown, so the text does
        // not start with a mask.
        QVERIFY2(shown.endsWith(QStringLiteral(" **").repeated(kCommKeyBytes)) && !shown.startsWith("**"), qPrintable(shown));
        // The CRC over the key would give part of it away: it is masked as well.
        QVERIFY(bytesHex(request).endsWith("** **"));

        QTemporaryDir dir;
        QVERIFY(panel->exportTo(dir.filePath("t.txt"), TrafficExportForm::Text));
        QVERIFY(panel->exportTo(dir.filePath("t.jsonl"), TrafficExportForm::JsonLines));
        const bool aes = f.get<QAbstractButton>("rbEncAES")->isChecked();
        // Rebuilds the request the way it would go out unmasked, with the key encoded for
        // whichever encryption button is checked, to learn its real CRC.
        const QByteArray clearFrame = buildRequest(Addressing { AddressMode::None, 1, 0, true }, 0x0011, encodeCommKey(aes, key));
        // Formats the real CRC's last two bytes the way the exports print bytes, so it can be
        // searched for.
        const QByteArray clearCrc = clearFrame.right(2).toHex(' ').toUpper();
        for (const char *name : { "t.txt", "t.jsonl" }) {
            const QByteArray file = readFile(dir.filePath(name));
            QVERIFY2(file.contains("** ** **"), name);
            // Covers the key as typed in both cases, spaced hex in both cases, raw bytes, and two
            // three-byte runs from its start.
            for (const QByteArray &trace : { typed.toLatin1(), typed.toLower().toLatin1(), key.toHex(' ').toUpper(), key.toHex(' '), key,
                     QByteArray("A1 B2 C3"), QByteArray("D4 E5 F6") }) {
                QVERIFY2(!file.contains(trace), name);
            }
            // The first line of each file is the request entry; its text must not show the real
            // CRC after a space.
            const QByteArray requestLine = file.left(file.indexOf('\n'));
            QVERIFY2(!requestLine.contains(" " + clearCrc), name);
        }
    }
};

QTEST_MAIN(TestMonitor)
#include "test_monitor.moc"
