// Unit tests of the simulated reader's logic: replies, addressing, stored settings, stream
// cutting and the fault rules. No sockets, no terminals.

#include <QtTest>

#include "faults.h"
#include "frame.h"
#include "readerlogic.h"
#include "requeststream.h"

using namespace q3l;
using namespace q3l::sim;

// These types travel through QFETCH columns, which needs them registered as metatypes.
Q_DECLARE_METATYPE(q3l::sim::IdentityMode)
Q_DECLARE_METATYPE(q3l::Addressing)
Q_DECLARE_METATYPE(q3l::sim::FaultSet)

namespace {

// Hex text to bytes, for writing expected frames.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Identity of the first reader. A bus gives its readers IDs 1, 2, 3 and serial numbers 0x23550001
// upward, which the addressing tests rely on.
ReaderIdentity testIdentity()
{
    ReaderIdentity identity;
    identity.model = 0x8133;
    identity.serial = 0x23550001;
    identity.id = 1;
    identity.version = 0x0102;
    identity.pidCid = 0x11223344;
    identity.name = "READER";
    return identity;
}

// Positional fields, in the order the two helpers fill them: mode, ID, serial number, CRC flag.
Addressing byId(std::uint16_t id, bool crc)
{
    return Addressing { AddressMode::ById, id, 0, crc };
}

Addressing bySerial(std::uint32_t serial, bool crc)
{
    return Addressing { AddressMode::BySerial, 1, serial, crc };
}

// Sends the request as the tool would put it on the line and returns the reply bytes
// (empty when nobody answers).
QByteArray exchange(ReaderBus &bus, const Addressing &addressing, std::uint16_t command, const QByteArray &payload)
{
    // The full path of a request: bytes as the tool would build them, the parser, then the bus. A
    // missing answer and an answer without reply bytes both give an empty array.
    const ParseResult parsed = parseRequest(buildRequest(addressing, command, payload));
    const auto answer = bus.handle(parsed);
    return answer && answer->reply ? *answer->reply : QByteArray();
}

// One step of a conversation with a fresh reader: command, request payload, reply payload.
struct Step {
    std::uint16_t command;
    QByteArray request;
    QByteArray reply;
};
using Steps = QList<Step>;

// Collector verdict on bytes that arrive as one stream.
struct Collected {
    bool complete = false;
    bool hasCrc = false;
    bool crcOk = false;
    QByteArray frame;
};

// Feeds the bytes one at a time, as the tool's reply collector would receive them, and stops at
// the first complete frame; later bytes are ignored. The CRC checks run only on a complete frame.
Collected collect(const QByteArray &bytes)
{
    ReplyCollector collector;
    collector.reset();
    Collected result;
    for (char byte : bytes) {
        if (collector.feed(static_cast<std::uint8_t>(byte))) {
            result.complete = true;
            break;
        }
    }
    if (result.complete) {
        result.frame = QByteArray(reinterpret_cast<const char *>(collector.data()), collector.count());
        result.hasCrc = replyHasCrc(collector.data(), collector.count());
        result.crcOk = replyCrcMatches(collector.data(), collector.count());
    }
    return result;
}

} // namespace

// Registered so that Steps (a QList<Step>) can be a data column.
Q_DECLARE_METATYPE(Step)

class SimLogicTest : public QObject
{
    Q_OBJECT

private slots:
    void identityReply_data();
    void identityReply();
    void addressing_data();
    void addressing();
    void corruptRequestGetsNoReply_data();
    void corruptRequestGetsNoReply();
    void conversation_data();
    void conversation();
    void streamCutting_data();
    void streamCutting();
    void faultRuleParsing_data();
    void faultRuleParsing();
    void faultSelection_data();
    void faultSelection();
    void faultsOnTheLine_data();
    void faultsOnTheLine();
};

void SimLogicTest::identityReply_data()
{
    QTest::addColumn<IdentityMode>("mode");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    // An 8-byte request payload against an empty probe. The long form holds the model, ID,
    // version, two zero bytes, serial number and PID/CID of testIdentity; the short form holds the
    // model, serial number and ID.
    const QByteArray full = hex("0001000000000000");
    const QByteArray longForm = hex("81330001010200002355000111223344");
    const QByteArray shortForm = hex("8133235500010001");
    QTest::newRow("long, full request") << IdentityMode::Long << full << longForm;
    QTest::newRow("long, probe") << IdentityMode::Long << QByteArray() << longForm;
    QTest::newRow("short, full request") << IdentityMode::Short << full << shortForm;
    QTest::newRow("short, probe") << IdentityMode::Short << QByteArray() << shortForm;
    // In ack mode only the full request gets an empty payload; the probe still gets the short
    // form.
    QTest::newRow("ack, full request is acknowledged bare") << IdentityMode::Ack << full << QByteArray();
    QTest::newRow("ack, probe gets the short form") << IdentityMode::Ack << QByteArray() << shortForm;
}

void SimLogicTest::identityReply()
{
    QFETCH(IdentityMode, mode);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);

    BusOptions options;
    options.identity = mode;
    ReaderBus bus(testIdentity(), 1, options);
    const QByteArray frame = exchange(bus, Addressing {}, kCmdIdentity, request);
    QCOMPARE(frame.toHex(' '), buildReply(Addressing {}, kCmdIdentity, reply).toHex(' '));
    // In an unaddressed frame, bytes 5 and 6 carry the command (0x0001 for identity) and the
    // payload starts at byte 7.
    QCOMPARE(frame.mid(5, 2), hex("0001"));
    QCOMPARE(frame.mid(7), reply);
}

void SimLogicTest::addressing_data()
{
    QTest::addColumn<Addressing>("addressing");
    QTest::addColumn<int>("reader");
    QTest::addColumn<QByteArray>("reply");

    // Bus of three readers: IDs 1, 2, 3 and serial numbers 23550001 .. 23550003. The
    // request is a 0x0204 read; the expected frames are written out byte for byte.
    QTest::newRow("unaddressed: first reader") << Addressing {} << 0 << hex("06000C800002040001001E001E0000");
    // Bytes 5 and 6 are the command 0x0204. The address follows them: two bytes for an ID, four
    // for a serial number. Then comes the default LED/buzzer mode, 0001001E001E0000.
    QTest::newRow("ID 2 with CRC") << byId(2, true) << 1 << hex("0600108801020400020001001E001E0000D643");
    QTest::newRow("ID 3 without CRC") << byId(3, false) << 2 << hex("06000E8800020400030001001E001E0000");
    QTest::newRow("serial 23550003 with CRC") << bySerial(0x23550003, true) << 2 << hex("06001284010204235500030001001E001E000095BC");
    QTest::newRow("serial 23550002 without CRC") << bySerial(0x23550002, false) << 1 << hex("06001084000204235500020001001E001E0000");
    QTest::newRow("unknown ID") << byId(4, true) << -1 << QByteArray();
    QTest::newRow("unknown serial") << bySerial(0x23550000, false) << -1 << QByteArray();
}

void SimLogicTest::addressing()
{
    QFETCH(Addressing, addressing);
    QFETCH(int, reader);
    QFETCH(QByteArray, reply);

    ReaderBus bus(testIdentity(), 3);
    QCOMPARE(exchange(bus, addressing, kCmdLedBuzzerMode, QByteArray()).toHex(' '), reply.toHex(' '));
    // Only the addressed reader counts the request. With an unknown address (index -1), no reader
    // counts it and the reply is empty.
    for (int i = 0; i < bus.size(); ++i)
        QCOMPARE(bus.reader(i).countOf(kCmdLedBuzzerMode), std::uint64_t(i == reader ? 1 : 0));

    // The identity record names the reader that answered.
    if (reader >= 0) {
        const QByteArray identity = exchange(bus, addressing, kCmdIdentity, hex("0001000000000000"));
        // The payload starts after the 7 header bytes and the address. In the long identity form
        // the ID sits at payload offset 2 and the serial number at offset 8. Example: reader index
        // 2 gives ID "0003" and serial "23550003".
        const int payloadAt = 7 + addressWidth(addressing.mode);
        QCOMPARE(identity.mid(payloadAt + 2, 2).toHex(), QByteArray::number(1 + reader, 16).rightJustified(4, '0'));
        QCOMPARE(identity.mid(payloadAt + 8, 4).toHex(), QByteArray::number(0x23550001 + reader, 16));
    }
}

void SimLogicTest::corruptRequestGetsNoReply_data()
{
    QTest::addColumn<Addressing>("addressing");
    QTest::addColumn<int>("flipAt");

    // No address but a CRC, so every flipped byte should fail the check.
    const Addressing crcOnly { AddressMode::None, 1, 0, true };
    QTest::newRow("unaddressed, command byte") << crcOnly << 6;
    QTest::newRow("unaddressed, payload byte") << crcOnly << 9;
    // -1 stands for the last byte of the frame, the CRC.
    QTest::newRow("unaddressed, CRC byte") << crcOnly << -1;
    // Byte 8 is the low byte of the two-byte ID that follows the command.
    QTest::newRow("by ID, address byte") << byId(1, true) << 8;
    QTest::newRow("by serial, length byte") << bySerial(0x23550001, true) << 2;
}

void SimLogicTest::corruptRequestGetsNoReply()
{
    QFETCH(Addressing, addressing);
    QFETCH(int, flipAt);

    ReaderBus bus(testIdentity(), 1);
    QByteArray request = buildRequest(addressing, kCmdLedBuzzerMode, hex("00C3001E001E0000"));
    const int index = flipAt < 0 ? static_cast<int>(request.size()) - 1 : flipAt;
    // A single bit is flipped at the chosen byte.
    request[index] = static_cast<char>(request[index] ^ 0x01);

    RequestStream stream;
    // A flipped length byte makes the frame one byte longer than sent; what follows on the
    // line completes it.
    stream.append(request + QByteArray(64, '\0'));
    const auto parsed = stream.next();
    QVERIFY(parsed.has_value());
    // The stream cuts a frame, but its status is not Ok, and the bus gives no answer at all:
    // neither the reader's stored mode nor its command count moves.
    QVERIFY(parsed->status != ParseStatus::Ok);
    QVERIFY(!bus.handle(*parsed).has_value());
    QCOMPARE(bus.reader(0).ledBuzzerMode, defaultLedBuzzerMode());
    QCOMPARE(bus.reader(0).countOf(kCmdLedBuzzerMode), std::uint64_t(0));
}

void SimLogicTest::conversation_data()
{
    QTest::addColumn<QByteArray>("writeCode");
    QTest::addColumn<Steps>("steps");

    // A command with no dedicated handler reads as 8 zero bytes until it is first written.
    const QByteArray zeros8(8, '\0');
    const QByteArray nameTail(4, '\0');
    QTest::newRow("LED/buzzer mode: get, set, get") << QByteArray()
                                                    << Steps { { kCmdLedBuzzerMode, {}, hex("0001001E001E0000") },
                                                           { kCmdLedBuzzerMode, hex("00C3001E001E0000"), hex("00C3001E001E0000") },
                                                           { kCmdLedBuzzerMode, {}, hex("00C3001E001E0000") } };
    // A 2-byte write gets an empty reply, and the stored mode stays at its default.
    QTest::newRow("LED/buzzer mode: short write refused")
        << QByteArray() << Steps { { kCmdLedBuzzerMode, hex("0042"), {} }, { kCmdLedBuzzerMode, {}, hex("0001001E001E0000") } };
    // Every reader action, even an empty one or one of 80 bytes, is acknowledged with an empty
    // payload, and the LED/buzzer mode it might touch stays at its default.
    QTest::newRow("reader action: bare acknowledge, nothing kept")
        << QByteArray()
        << Steps { { kCmdReaderAction, hex("0009000500640000"), {} }, { kCmdReaderAction, {}, {} },
               { kCmdReaderAction, QByteArray(80, 'x'), {} }, { kCmdLedBuzzerMode, {}, hex("0001001E001E0000") } };
    // Each command keeps its own value: writing 0x7F02 leaves 0x7F10 reading zeros, and the other
    // way round.
    QTest::newRow("other commands: stored per command and echoed")
        << QByteArray()
        << Steps { { 0x7F02, {}, zeros8 }, { 0x7F02, hex("0102030405"), hex("0102030405") }, { 0x7F10, {}, zeros8 },
               { 0x7F02, {}, hex("0102030405") }, { 0x7F10, hex("AA"), hex("AA") }, { 0x7F02, {}, hex("0102030405") } };
    // A name write is a 4-byte code followed by 12 name characters. The reply is the name followed
    // by 4 zero bytes. The power-up name is "READER" padded with zero bytes to 12. With no write
    // code configured, any code is accepted, but a 2-byte write is refused.
    QTest::newRow("device name: set keeps blanks, get returns it")
        << QByteArray()
        << Steps { { kCmdDeviceName, {}, QByteArray("READER") + QByteArray(6, '\0') + nameTail },
               { kCmdDeviceName, hex("DEADBEEF") + "AB          ", QByteArray("AB          ") + nameTail },
               { kCmdDeviceName, {}, QByteArray("AB          ") + nameTail }, { kCmdDeviceName, hex("0102"), {} },
               { kCmdDeviceName, {}, QByteArray("AB          ") + nameTail } };
    // With a write code configured, a write with another code gets an empty reply and leaves the
    // name unchanged.
    QTest::newRow("device name: only the configured write code")
        << hex("5A5AA5A5")
        << Steps { { kCmdDeviceName, hex("00000000") + "WRONG CODE  ", {} },
               { kCmdDeviceName, {}, QByteArray("READER") + QByteArray(6, '\0') + nameTail },
               { kCmdDeviceName, hex("5A5AA5A5") + "GATE 7      ", QByteArray("GATE 7      ") + nameTail } };
}

void SimLogicTest::conversation()
{
    QFETCH(QByteArray, writeCode);
    QFETCH(Steps, steps);

    BusOptions options;
    options.nameWriteCode = writeCode;
    ReaderBus bus(testIdentity(), 1, options);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        const QByteArray frame = exchange(bus, Addressing {}, step.command, step.request);
        // Anything shorter than the 7 header bytes counts as no reply for that step.
        QVERIFY2(frame.size() >= 7, qPrintable(QStringLiteral("step %1: no reply").arg(i)));
        QCOMPARE(frame.mid(5, 2).toHex(), QByteArray::number(step.command, 16).rightJustified(4, '0'));
        QCOMPARE(frame.mid(7).toHex(' '), step.reply.toHex(' '));
    }
}

void SimLogicTest::streamCutting_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<int>>("commands"); // command of each frame that parses, -1 for a rejected frame

    const QByteArray a = buildRequest(Addressing {}, 0x0001, hex("0001000000000000"));
    const QByteArray b = buildRequest(byId(1, true), 0x0204, {});
    QByteArray broken = buildRequest(Addressing { AddressMode::None, 1, 0, true }, 0x0202, hex("01"));
    // The last byte, the CRC, is flipped, so the frame parses with a status that is not Ok.
    broken[broken.size() - 1] = static_cast<char>(broken.back() ^ 1);

    QTest::newRow("one frame per read") << QList<QByteArray> { a, b } << QList<int> { 0x0001, 0x0204 };
    QTest::newRow("two frames in one read") << QList<QByteArray> { a + b } << QList<int> { 0x0001, 0x0204 };
    // Feeds b as one-byte chunks, so the stream must hold every partial frame between reads.
    QTest::newRow("byte by byte") << [&] {
        QList<QByteArray> bytes;
        for (char c : b)
            bytes << QByteArray(1, c);
        return bytes;
    }() << QList<int> { 0x0204 };
    // Frame a is cut inside its length field and its payload, and one chunk carries the tail of a
    // together with the head of b.
    QTest::newRow("split inside the length field and the payload")
        << QList<QByteArray> { a.left(2), a.mid(2, 8), a.mid(10) + b.left(4), b.mid(4) } << QList<int> { 0x0001, 0x0204 };
    QTest::newRow("noise before and between frames")
        << QList<QByteArray> { hex("FF0600") + a + hex("1234"), b } << QList<int> { 0x0001, 0x0204 };
    // The rejected frame is reported as -1, and the frame right after it is still found.
    QTest::newRow("bad CRC frame does not swallow the next one") << QList<QByteArray> { broken + a } << QList<int> { -1, 0x0001 };
    // A header with an impossible length is dropped without any report.
    QTest::newRow("impossible length is skipped") << QList<QByteArray> { hex("05FFFF") + b } << QList<int> { 0x0204 };
}

void SimLogicTest::streamCutting()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<int>, commands);

    RequestStream stream;
    QList<int> seen;
    for (const QByteArray &chunk : chunks) {
        stream.append(chunk);
        while (const auto parsed = stream.next())
            seen << (parsed->status == ParseStatus::Ok ? parsed->request.command : -1);
    }
    QCOMPARE(seen, commands);
    // After each case nothing may remain buffered, noise included.
    QCOMPARE(stream.pendingBytes(), 0);
}

void SimLogicTest::faultRuleParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("command"); // -1: every command
    QTest::addColumn<qulonglong>("every");
    QTest::addColumn<int>("delayMs");

    // The defaults: no cmd means every command, every is 1 and the delay is 0.
    QTest::newRow("plain") << "silent" << true << int(FaultKind::Silent) << -1 << 1ULL << 0;
    // cmd is read as hex with or without 0x ("0204" is 0x0204), and every and delay are counts.
    QTest::newRow("command and period") << "badcrc,cmd=0204,every=3" << true << int(FaultKind::BadCrc) << 0x0204 << 3ULL << 0;
    QTest::newRow("0x prefix, options swapped") << "stray06,every=2,cmd=0x1" << true << int(FaultKind::Stray06) << 1 << 2ULL << 0;
    QTest::newRow("delay") << "delay=750,cmd=0001" << true << int(FaultKind::Delay) << 1 << 1ULL << 750;
    QTest::newRow("bare acknowledge") << "ack,cmd=0x0204" << true << int(FaultKind::Ack) << 0x0204 << 1ULL << 0;
    QTest::newRow("unknown kind") << "explode" << false << 0 << 0 << 0ULL << 0;
    QTest::newRow("delay without a number") << "delay=soon" << false << 0 << 0 << 0ULL << 0;
    QTest::newRow("every zero") << "split,every=0" << false << 0 << 0 << 0ULL << 0;
    // 0x10000 does not fit in a 16-bit command.
    QTest::newRow("command too wide") << "noise,cmd=10000" << false << 0 << 0 << 0ULL << 0;
    QTest::newRow("unknown option") << "trailing,often=yes" << false << 0 << 0 << 0ULL << 0;
}

void SimLogicTest::faultRuleParsing()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);

    QString error;
    const auto rule = parseFaultRule(text, &error);
    QCOMPARE(rule.has_value(), valid);
    if (!valid) {
        // Every refused rule must come with a reason.
        QVERIFY(!error.isEmpty());
        return;
    }
    QFETCH(int, kind);
    QFETCH(int, command);
    QFETCH(qulonglong, every);
    QFETCH(int, delayMs);
    QCOMPARE(int(rule->kind), kind);
    QCOMPARE(rule->command.has_value() ? int(*rule->command) : -1, command);
    QCOMPARE(qulonglong(rule->every), every);
    QCOMPARE(rule->delayMs, delayMs);
}

void SimLogicTest::faultSelection_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QList<int>>("commands"); // requests in order, to one reader
    QTest::addColumn<QList<FaultSet>>("expected"); // faults in force for each

    const FaultSet none;
    FaultSet silent;
    silent.silent = true;
    FaultSet badCrc;
    badCrc.badCrc = true;
    FaultSet split;
    split.split = true;
    FaultSet late;
    late.delayMs = 300;
    FaultSet lateSplit = split;
    lateSplit.delayMs = 300;

    QTest::newRow("every request of every command")
        << QStringList { "split" } << QList<int> { 0x0001, 0x0204, 0x0204 } << QList<FaultSet> { split, split, split };
    QTest::newRow("one command only") << QStringList { "silent,cmd=0204" } << QList<int> { 0x0001, 0x0204, 0x0003, 0x0204 }
                                      << QList<FaultSet> { none, silent, none, silent };
    // Only 0x0204 requests are counted. They fall at indices 0, 2, 5, 6, 7 and 8, so the 3rd
    // (index 5) and the 6th (index 8) get the fault.
    QTest::newRow("every third of one command, others not counted")
        << QStringList { "badcrc,cmd=0204,every=3" }
        << QList<int> { 0x0204, 0x0001, 0x0204, 0x0001, 0x0001, 0x0204, 0x0204, 0x0204, 0x0204 }
        << QList<FaultSet> { none, none, none, none, none, badCrc, none, none, badCrc };
    // With no cmd, each command is counted on its own: the second 0x0001 comes at index 2, the
    // second 0x0204 at index 3.
    QTest::newRow("every second counted per command") << QStringList { "badcrc,every=2" } << QList<int> { 0x0001, 0x0204, 0x0001, 0x0204 }
                                                      << QList<FaultSet> { none, none, badCrc, badCrc };
    // Both delays match 0x0001 and the larger, 300, wins. The split hits only the second 0x0001
    // request (index 1), and 0x0204 gets only the delay rule that has no command.
    QTest::newRow("rules combine, longest delay wins")
        << QStringList { "delay=100,cmd=1", "delay=300", "split,cmd=1,every=2" } << QList<int> { 0x0001, 0x0001, 0x0204 }
        << QList<FaultSet> { late, lateSplit, late };
}

void SimLogicTest::faultSelection()
{
    QFETCH(QStringList, rules);
    QFETCH(QList<int>, commands);
    QFETCH(QList<FaultSet>, expected);

    std::vector<FaultRule> parsed;
    for (const QString &text : rules)
        parsed.push_back(parseFaultRule(text).value());
    // The counts come from the bus, as in the running simulator.
    ReaderBus bus(testIdentity(), 1);
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const auto command = static_cast<std::uint16_t>(commands[i]);
        const auto answer = bus.handle(parseRequest(buildRequest(Addressing {}, command, {})));
        QVERIFY(answer.has_value());
        // The request's sequence number comes from the bus answer, so the bus's own per-command
        // counting drives the selection.
        QVERIFY2(selectFaults(parsed, command, answer->sequence) == expected[i], qPrintable(QStringLiteral("request %1").arg(i)));
    }
}

void SimLogicTest::faultsOnTheLine_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<FaultSet>("faults");
    QTest::addColumn<QList<int>>("waits"); // one entry per write
    QTest::addColumn<bool>("collected"); // the tool's collector finds a complete frame
    QTest::addColumn<bool>("crcOk"); // ... whose CRC (if it claims one) matches
    QTest::addColumn<QByteArray>("frame"); // ... and this is the frame (empty: not compared)

    const QByteArray plain = buildReply(Addressing {}, kCmdLedBuzzerMode, defaultLedBuzzerMode());
    const QByteArray withCrc = buildReply(byId(1, true), kCmdLedBuzzerMode, defaultLedBuzzerMode());
    const QByteArray bySerialNumber = buildReply(bySerial(0x23550002, false), kCmdLedBuzzerMode, defaultLedBuzzerMode());
    const QByteArray bare = buildReply(Addressing {}, kCmdReaderAction, {});
    // Builds a FaultSet with one member set, through a pointer to that member.
    auto set = [](auto member, auto value) {
        FaultSet faults;
        faults.*member = value;
        return faults;
    };

    QTest::newRow("no fault") << plain << FaultSet {} << QList<int> { 0 } << true << true << plain;
    // A silent reply makes no writes at all.
    QTest::newRow("silent") << plain << set(&FaultSet::silent, true) << QList<int> {} << false << false << QByteArray();
    // A reply without CRC gets a CRC added, and that CRC is wrong; a reply with a CRC has it
    // replaced by a wrong one.
    QTest::newRow("bad CRC added to a reply without CRC")
        << plain << set(&FaultSet::badCrc, true) << QList<int> { 0 } << true << false << QByteArray();
    QTest::newRow("bad CRC replaces a good one")
        << withCrc << set(&FaultSet::badCrc, true) << QList<int> { 0 } << true << false << QByteArray();
    QTest::newRow("bad CRC on a bare acknowledge")
        << bare << set(&FaultSet::badCrc, true) << QList<int> { 0 } << true << false << QByteArray();
    QTest::newRow("noise is skipped") << withCrc << set(&FaultSet::noise, true) << QList<int> { 0 } << true << true << withCrc;
    // The extra 0x06 makes the collector start a frame that never completes.
    QTest::newRow("stray 0x06 starts a false frame")
        << plain << set(&FaultSet::stray06, true) << QList<int> { 0 } << false << false << QByteArray();
    // Three writes: the first goes at once, the other two each wait kSplitGapMs.
    QTest::newRow("split into three writes") << withCrc << set(&FaultSet::split, true) << QList<int> { 0, kSplitGapMs, kSplitGapMs } << true
                                             << true << withCrc;
    QTest::newRow("trailing bytes after the frame") << plain << set(&FaultSet::trailing, true) << QList<int> { 0 } << true << true << plain;
    QTest::newRow("delayed") << bare << set(&FaultSet::delayMs, 400) << QList<int> { 400 } << true << true << bare;
    // The acknowledge drops the payload but keeps the addressing: the ID and the CRC here, the
    // serial number in the next row.
    QTest::newRow("bare acknowledge, ID and CRC kept")
        << withCrc << set(&FaultSet::ack, true) << QList<int> { 0 } << true << true << hex("060008880102040001BACC");
    QTest::newRow("bare acknowledge, serial kept")
        << bySerialNumber << set(&FaultSet::ack, true) << QList<int> { 0 } << true << true << hex("0600088400020423550002");
}

void SimLogicTest::faultsOnTheLine()
{
    QFETCH(QByteArray, reply);
    QFETCH(FaultSet, faults);
    QFETCH(QList<int>, waits);
    QFETCH(bool, collected);
    QFETCH(bool, crcOk);
    QFETCH(QByteArray, frame);

    const Delivery delivery = shapeReply(reply, faults);
    QList<int> seenWaits;
    QByteArray line;
    for (const WriteStep &step : delivery) {
        // No write step may be empty, whatever the faults.
        QVERIFY(!step.bytes.isEmpty());
        seenWaits << step.waitMs;
        line += step.bytes;
    }
    QCOMPARE(seenWaits, waits);
    // Exactly kTrailingBytes follow the reply, unchanged.
    if (faults.trailing)
        QVERIFY(line.endsWith(kTrailingBytes) && line.size() == reply.size() + kTrailingBytes.size());

    const Collected result = collect(line);
    QCOMPARE(result.complete, collected);
    if (!collected)
        return;
    // A frame without a CRC counts as a match.
    QCOMPARE(!result.hasCrc || result.crcOk, crcOk);
    if (!frame.isEmpty())
        QCOMPARE(result.frame.toHex(' '), frame.toHex(' '));
    if (faults.badCrc) {
        // Everything but the CRC is the reply as built; the CRC bit is set.
        QVERIFY(result.hasCrc);
        // Bit 0 of byte 4 marks a CRC. The faulted frame is 2 bytes longer than a reply without a
        // CRC and the same size as one with a CRC. Example: a 15-byte plain reply comes back as 17
        // bytes.
        const int crcBytes = (reply[4] & 1) ? 2 : 0;
        QCOMPARE(result.frame.size(), reply.size() + 2 - crcBytes);
        // Everything from the command up to the CRC matches the reply as built.
        QCOMPARE(result.frame.mid(5, reply.size() - 5 - crcBytes), reply.mid(5, reply.size() - 5 - crcBytes));
    }
}

// A main function with no GUI, which runs every private slot of SimLogicTest.
QTEST_GUILESS_MAIN(SimLogicTest)
#include "test_simlogic.moc"
