// The simulated reader's NTAG, phone, NFC mode, second Wiegand channel, exciter and poll
// answers, without sockets.
#include <QtTest>

#include "frame.h"
#include "readerlogic.h"
#include "testbytes.h"

using namespace q3l;
using namespace q3l::sim;

namespace {

// Wraps one ReaderBus; the lambda builds BusOptions inline so the bus member can be constructed in
// the initializer list, and it runs while card and nfc are still in scope.
struct Sim {
    explicit Sim(const QString &card = QStringLiteral("m1"), NfcOptions nfc = {})
        : bus(ReaderIdentity(), 1, [&] {
            BusOptions options;
            options.fieldCard = card;
            options.nfc = nfc;
            return options;
        }())
    { }

    // The reply payload; nullopt when the reader stays silent.
    std::optional<QByteArray> send(std::uint16_t command, const QByteArray &payload)
    {
        // The request passes through buildRequest and parseRequest, so the bus receives a parsed
        // request rather than raw payload bytes.
        const auto answer = bus.handle(parseRequest(buildRequest(Addressing {}, command, payload)));
        // No answer and an answer without reply bytes both count as silence.
        if (!answer || !answer->reply)
            return std::nullopt;
        // Dropping the 7 header bytes leaves only the reply payload.
        return answer->reply->mid(7);
    }

    ReaderBus bus;
};

QByteArray ntagRead(int page)
{
    // Page number in byte 2 of 16 zero bytes, the same layout ntagReadPayload produces.
    QByteArray out(16, '\0');
    out[2] = static_cast<char>(page);
    return out;
}

QByteArray ntagWrite(int page, const QByteArray &data)
{
    return ntagRead(page) + data;
}

// The simulated NTAG's UID field as it appears in answer bytes 8-15.
const QByteArray kNtagUidField = hex("04 5A 3C 92 B1 6E 80 00");
// The 8 zero bytes ahead of the UID field in NTAG answers.
const QByteArray kUnused(8, '\0');

} // namespace

class TestNfcSim : public QObject
{
    Q_OBJECT
private slots:
    void ntagBlocks()
    {
        Sim sim(QStringLiteral("ntag"));
        // Page 3 is the capability container; the NDEF TLV starts at page 4.
        QCOMPARE(sim.send(0x0403, ntagRead(3))->toHex(' '),
            (kUnused + kNtagUidField + hex("E1 10 6D 00 03 0F D1 01 0B 54 02 65 6E 51 33 4C")).toHex(' '));
        // From page 229 the read rolls over to page 0; the password pages read as zeros.
        const std::uint8_t bcc0 = 0x88 ^ 0x04 ^ 0x5A ^ 0x3C;
        // Bytes 16-31 hold four pages: 229 and 230 as 8 zeros, then pages 0 and 1 with the UID
        // bytes and the check byte bcc0, the XOR of 0x88 with the first three UID bytes.
        QCOMPARE(sim.send(0x0403, ntagRead(229))->mid(16).toHex(' '),
            (QByteArray(8, '\0') + hex("04 5A 3C") + QByteArray(1, char(bcc0)) + hex("92 B1 6E 80")).toHex(' '));

        const QByteArray data = hex("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
        // A write that succeeds answers with 32 bytes; the refusals below answer with 16.
        QCOMPARE(sim.send(0x0404, ntagWrite(222, data))->size(), 32);
        QCOMPARE(sim.send(0x0403, ntagRead(222))->mid(16).toHex(), data.toHex());
    }

    void ntagBlockFailures_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("uidField");
        const QByteArray data(16, '\x5A');
        // Rows cover refused writes to pages 2, 3, 223 and 255, a read at 231, a 24-byte request
        // starting 60, and reads on cards that are not an NTAG.
        QTest::newRow("write page 2") << "ntag" << 0x0404 << ntagWrite(2, data) << kNtagUidField;
        QTest::newRow("write page 3") << "ntag" << 0x0404 << ntagWrite(3, data) << kNtagUidField;
        QTest::newRow("write into configuration") << "ntag" << 0x0404 << ntagWrite(223, data) << kNtagUidField;
        QTest::newRow("write page 255") << "ntag" << 0x0404 << ntagWrite(255, data) << kNtagUidField;
        QTest::newRow("read past the last page") << "ntag" << 0x0403 << ntagRead(231) << kNtagUidField;
        QTest::newRow("key A with an NTAG") << "ntag" << 0x0403 << (hex("60 00 07") + QByteArray(21, '\0')) << kNtagUidField;
        QTest::newRow("no key with a MIFARE card") << "m1" << 0x0403 << ntagRead(7) << QByteArray();
        QTest::newRow("phone") << "phone" << 0x0403 << ntagRead(7) << hex("08 A4 E3 1C 00 00 00 00");
    }
    void ntagBlockFailures()
    {
        QFETCH(QString, card);
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, uidField);
        Sim sim(card);
        const auto answer = sim.send(static_cast<std::uint16_t>(command), payload);
        QVERIFY(answer);
        // Every refusal is 16 bytes; where a UID field is expected it fills bytes 8-15.
        QCOMPARE(answer->size(), 16);
        if (!uidField.isEmpty())
            QCOMPARE(answer->mid(8).toHex(' '), uidField.toHex(' '));
        // A refused write leaves the memory as it was.
        if (card == QLatin1String("ntag")) {
            // Reads of pages 0, 220 and 227 each span four pages, taking in the refused pages 2, 3
            // and 223.
            Sim fresh(card);
            for (int page : { 0, 220, 227 })
                QCOMPARE(sim.send(0x0403, ntagRead(page))->toHex(), fresh.send(0x0403, ntagRead(page))->toHex());
        }
    }

    void ndefFile()
    {
        NfcOptions wide;
        wide.ndef32 = true;
        wide.ndefText = QStringLiteral("Grüße");
        Sim phone(QStringLiteral("phone"), wide);
        // The word is 7 UTF-8 bytes, so the record length 0x0A is 3 + 7 and the message is 14
        // bytes.
        const QByteArray message = hex("D1 01 0A 54 02 65 6E") + QStringLiteral("Grüße").toUtf8();
        // With ndef32 the data field is 32 bytes: length 00 0E, the 14-byte message, then 16
        // zeros.
        QCOMPARE(phone.send(0x0412, hex("00 00 00 00 00 00 00 00"))->toHex(' '),
            (kUnused + hex("00 0E") + message + QByteArray(32 - 2 - message.size(), '\0')).toHex(' '));
        // Offset 300 lies past the message and returns 32 zeros rather than a failure.
        QCOMPARE(phone.send(0x0412, hex("01 2C 00 00 00 00 00 00"))->toHex(), (kUnused + QByteArray(32, '\0')).toHex());

        Sim tag(QStringLiteral("ntag"));
        QCOMPARE(
            tag.send(0x0412, hex("00 09 00 00 00 00 00 00"))->mid(8).toHex(' '), (QByteArray("Q3L-0001") + QByteArray(8, '\0')).toHex(' '));
        // The tag's NDEF comes from its memory: a new TLV written there is what is read.
        const QByteArray tlv = hex("03 09 D1 01 05 54 02 65 6E") + QByteArray("OK") + hex("FE") + QByteArray(4, '\0');
        QCOMPARE(tag.send(0x0404, ntagWrite(4, tlv))->size(), 32);
        // The TLV length 09 becomes 00 09 and the message is copied up to the FE marker, padded
        // with zeros to 16.
        QCOMPARE(tag.send(0x0412, QByteArray(8, '\0'))->mid(8).toHex(' '),
            (hex("00 09 D1 01 05 54 02 65 6E") + QByteArray("OK") + QByteArray(5, '\0')).toHex(' '));

        Sim mifare(QStringLiteral("m1"));
        // A MIFARE card gets a reply with an empty payload, not silence.
        QCOMPARE(mifare.send(0x0412, QByteArray(8, '\0'))->size(), 0);
    }

    void nfcMode()
    {
        Sim sim;
        // The starting state is mode 0, site 00000001, error signal 1, source 0.
        QCOMPARE(sim.send(0x0411, QByteArray())->toHex(' '), QByteArray("00 00 00 00 01 01 00 00"));
        const QByteArray set = hex("02 12 34 56 78 03 01 00 5D 2A E8 C4 91 7B 3F 06");
        // A 16-byte request stores the settings and echoes the first 8 bytes, without the key
        // bytes.
        QCOMPARE(sim.send(0x0411, set)->toHex(' '), QByteArray("02 12 34 56 78 03 01 00"));
        QCOMPARE(sim.send(0x0411, QByteArray())->toHex(' '), QByteArray("02 12 34 56 78 03 01 00"));
        // A request of another length changes nothing.
        QCOMPARE(sim.send(0x0411, hex("01 02 03"))->size(), 0);
        QCOMPARE(sim.send(0x0411, QByteArray())->toHex(' '), QByteArray("02 12 34 56 78 03 01 00"));
        // keyBytesOf on the parsed request reports the same span as kNfcModeKeyBytes.
        const KeySpans keys = sim.bus.keyBytesOf(parseRequest(buildRequest(Addressing {}, 0x0411, set)).request);
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys.front().offset, 8);
        QCOMPARE(keys.front().length, 8);

        NfcOptions polling;
        polling.nfcPolling = true;
        Sim withPolling(QStringLiteral("m1"), polling);
        // With nfcPolling set the mode byte comes back with bit 7 set, 02 becoming 82.
        QCOMPARE(withPolling.send(0x0411, set)->toHex(' '), QByteArray("82 12 34 56 78 03 01 00"));
    }

    void channel2AndExciters()
    {
        Sim sim;
        // Starting state: serial a3550001 and ID 2 in bytes 5-6.
        QCOMPARE(sim.send(0x0211, QByteArray())->toHex(' '), QByteArray("a3 55 00 01 00 00 02 00"));
        QCOMPARE(sim.send(0x0211, hex("01 00 2A 00 00 00 00 00"))->toHex(' '), QByteArray("a3 55 00 01 00 00 2a 00"));
        // Without 01 in front the ID is only read.
        QCOMPARE(sim.send(0x0211, hex("00 00 07 00 00 00 00 00"))->toHex(' '), QByteArray("a3 55 00 01 00 00 2a 00"));

        // 0x0291 reads the defaults, stores and echoes a settings write, and then reads it back.
        QCOMPARE(sim.send(0x0291, QByteArray())->toHex(' '), QByteArray("00 00 00 00 00 1e 64 00"));
        QCOMPARE(sim.send(0x0291, hex("00 01 00 0F 01 90 2C 00"))->toHex(' '), QByteArray("00 01 00 0f 01 90 2c 00"));
        QCOMPARE(sim.send(0x0291, QByteArray())->toHex(' '), QByteArray("00 01 00 0f 01 90 2c 00"));
        // 0x0292 answers with an empty payload; 0x0293 reads area 00 01 and then takes AB CD.
        QCOMPARE(sim.send(0x0292, QByteArray())->size(), 0);
        QCOMPARE(sim.send(0x0293, QByteArray())->toHex(' '), QByteArray("00 01 00 00 00 00 00 00"));
        QCOMPARE(sim.send(0x0293, hex("AB CD 00 00 00 00 00 00"))->toHex(' '), QByteArray("ab cd 00 00 00 00 00 00"));
    }

    void polls_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QByteArray>("report");
        // Each row gives the option text, the card in the field and the report expected on the
        // third poll.
        QTest::newRow("card on CH2 every 3rd") << "card,ch=2,every=3"
                                               << "ntag" << (hex("00 01 02 00 00 00 00 00") + kNtagUidField);
        QTest::newRow("8 keys on CH1 every 3rd") << "keys=12345678,every=3"
                                                 << "m1" << (hex("10 00 00 00 00 00 00 00") + QByteArray("12345678"));
        // The channel may be written in hex; 10 keys are padded with zeros to 16.
        QTest::newRow("10 keys, channel 0x08") << "keys=1234567890,ch=0x08,every=3"
                                               << "none"
                                               << (hex("10 00 08 00 00 00 00 00") + QByteArray("1234567890") + QByteArray(6, '\0'));
        QTest::newRow("MIFARE card on CH4") << "card,ch=8,every=3"
                                            << "m1" << hex("00 01 08 00 00 00 00 00 04 A1 B2 C3 00 00 00 00");
        // With no card, the third poll answers with status like the others.
        QTest::newRow("no card in the field") << "card,every=3"
                                              << "none" << QByteArray();
    }
    void polls()
    {
        QFETCH(QString, option);
        QFETCH(QString, card);
        QFETCH(QByteArray, report);
        NfcOptions nfc;
        QString error;
        QVERIFY2(parsePollOption(option, nfc, &error), qPrintable(error));
        Sim sim(card, nfc);
        const QByteArray status(8, '\0');
        // With every=3 only the third of four polls gives the report; polls 1, 2 and 4 answer 8
        // zero bytes.
        QCOMPARE(sim.send(0x0101, QByteArray())->toHex(), status.toHex());
        QCOMPARE(sim.send(0x0101, QByteArray())->toHex(), status.toHex());
        QCOMPARE(sim.send(0x0101, QByteArray())->toHex(' '), (report.isEmpty() ? status : report).toHex(' '));
        QCOMPARE(sim.send(0x0101, QByteArray())->toHex(), status.toHex());
    }

    void cpuCardOnlyWithItsKeys()
    {
        NfcOptions nfc;
        QString error;
        QVERIFY(parsePollOption(QStringLiteral("card"), nfc, &error));
        QVERIFY2(parseCpuCardOption(QStringLiteral("app=1234,keyno=3,sid=0011223344556677"), nfc.cpuCard, &error), qPrintable(error));
        Sim sim(QStringLiteral("cpu"), nfc);
        const QByteArray status(8, '\0');
        const QByteArray report = hex("00 01 00 00 00 00 00 00 3F 1E 9A 27 00 00 00 00");
        // The reader starts with the page's defaults, which do not open this card.
        QCOMPARE(sim.send(0x0101, QByteArray())->toHex(), status.toHex());
        const QByteArray appKey = hex("8EA4F6215C8FAFD498BF85EA2A54E2F8");
        // The request carries app 1234 and key number 3 as the option set, the 16-byte app key,
        // and in its last 8 bytes the sid.
        QVERIFY(sim.send(0x0407, hex("12 34 50 01 03 00 00 00") + appKey + hex("00 11 22 33 44 55 66 77")));
        QCOMPARE(sim.send(0x0101, QByteArray())->toHex(' '), report.toHex(' '));
        // One byte of one key differs: the card is not read.
        QVERIFY(sim.send(0x0407, hex("12 34 50 01 03 00 00 00") + appKey + hex("00 11 22 33 44 55 66 78")));
        // QVERIFY above checks only that an answer came, so the failure shows in this poll.
        QCOMPARE(sim.send(0x0101, QByteArray())->toHex(), status.toHex());

        CpuCard card;
        // Each of these options is refused: keyno 9, a key given as 0011, an app value that is not
        // hex, and an unknown name.
        QVERIFY(!parseCpuCardOption(QStringLiteral("keyno=9"), card, &error));
        QVERIFY(!parseCpuCardOption(QStringLiteral("key=0011"), card, &error));
        QVERIFY(!parseCpuCardOption(QStringLiteral("app=12G4"), card, &error));
        QVERIFY(!parseCpuCardOption(QStringLiteral("pin=1234"), card, &error));
    }

    void pollOptionErrors_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("unknown kind") << "badge";
        QTest::newRow("no keys") << "keys=";
        // The rows cover an unknown kind, an empty or 17-digit key list, channel 256, every=0 and
        // an unknown option name.
        QTest::newRow("17 keys") << "keys=12345678901234567";
        QTest::newRow("channel 256") << "card,ch=256";
        QTest::newRow("every 0") << "card,every=0";
        QTest::newRow("unknown option") << "card,on=2";
    }
    void pollOptionErrors()
    {
        QFETCH(QString, option);
        NfcOptions nfc;
        QString error;
        QVERIFY(!parsePollOption(option, nfc, &error));
        // The error text has to quote the option that was refused.
        QVERIFY(error.contains(option));
    }
};

QTEST_GUILESS_MAIN(TestNfcSim)
#include "test_nfc_sim.moc"
