// The simulated reader under abuse: broken frames must not hold the request behind them,
// and what a reader keeps of settings stays bounded whatever it is sent.
#include <QtTest>

#include "frame.h"
#include "readerlogic.h"
#include "requeststream.h"

using namespace q3l;
using namespace q3l::sim;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Commands of the frames the stream yields (-1 for a rejected one) after each chunk.
QList<int> frames(RequestStream &stream)
{
    QList<int> seen;
    while (const auto parsed = stream.next())
        seen << (parsed->status == ParseStatus::Ok ? parsed->request.command : -1);
    return seen;
}

} // namespace

class TestSimHardening : public QObject
{
    Q_OBJECT
private slots:
    void brokenStartDoesNotHoldTheNextRequest_data()
    {
        QTest::addColumn<QByteArray>("before");
        const QByteArray request = buildRequest(Addressing {}, 0x0204, {});
        QTest::newRow("lone 05") << hex("05");
        QTest::newRow("05 00") << hex("0500");
        QTest::newRow("05 and a length") << hex("050004");
        QTest::newRow("05, length, half a mode word") << hex("05000480");
        QTest::newRow("two stray 05") << hex("0505");
        QTest::newRow("length too short for the CRC") << hex("0500058801");
        QTest::newRow("header of a CRC request") << request.left(3) + hex("8401");
    }
    void brokenStartDoesNotHoldTheNextRequest()
    {
        QFETCH(QByteArray, before);
        const QByteArray request = buildRequest(Addressing { AddressMode::ById, 1, 0, true }, 0x0204, {});
        // In one piece and cut anywhere: the request is found as soon as it is complete.
        for (int cut = 0; cut <= before.size() + request.size(); ++cut) {
            const QByteArray line = before + request;
            RequestStream stream;
            stream.append(line.left(cut));
            QList<int> seen = frames(stream);
            stream.append(line.mid(cut));
            seen += frames(stream);
            QCOMPARE(seen, QList<int> { 0x0204 });
            QCOMPARE(stream.pendingBytes(), 0);
        }
    }

    void unfinishedFrameIsDroppedAfterAPause()
    {
        // A request that lost its body: whatever follows after a pause is a new frame.
        const QByteArray header = buildRequest(Addressing {}, 0x000F, hex("2355000100000001")).left(7);
        const QByteArray request = buildRequest(Addressing {}, 0x0204, {});
        RequestStream stream;
        stream.append(header, 1000);
        QVERIFY(frames(stream).isEmpty());
        stream.append(request, 1000 + RequestStream::kFrameGapMs + 1);
        QCOMPARE(frames(stream), QList<int> { 0x0204 });
        QCOMPARE(stream.droppedAfterGap(), qint64(header.size()));

        // Pieces of one frame without a pause stay one frame.
        RequestStream steady;
        const QByteArray reboot = buildRequest(Addressing {}, 0x000F, hex("2355000100000001"));
        qint64 now = 5000;
        for (char byte : reboot)
            steady.append(QByteArray(1, byte), now += RequestStream::kFrameGapMs);
        QCOMPARE(frames(steady), QList<int> { 0x000F });
    }

    void storedSettingsStayBounded()
    {
        ReaderBus bus(ReaderIdentity {}, 1);
        auto exchange = [&bus](std::uint16_t command, const QByteArray &payload) {
            const auto answer = bus.handle(parseRequest(buildRequest(Addressing {}, command, payload)));
            return answer && answer->reply ? answer->reply->mid(7) : QByteArray("(none)");
        };
        // A long Set keeps (and reports) its first bytes only.
        const QByteArray big(1490, '\x5A');
        QCOMPARE(exchange(0x7001, big), big.left(kStoredSettingLength));
        QCOMPARE(exchange(0x7001, {}), big.left(kStoredSettingLength));
        QCOMPARE(exchange(0x7001, hex("01")), hex("01"));
        // A bounded number of commands; a further one is not kept and gets a bare acknowledge.
        for (int i = 1; i < kStoredSettingCount; ++i)
            QCOMPARE(exchange(static_cast<std::uint16_t>(0x7100 + i), big).size(), kStoredSettingLength);
        QCOMPARE(exchange(0x7F00, big), QByteArray());
        QCOMPARE(exchange(0x7F00, {}), QByteArray(kDefaultSettingLength, '\0'));
        QCOMPARE(exchange(0x7001, hex("0203")), hex("0203")); // a kept one still changes
        QCOMPARE(bus.reader(0).stored.size(), std::size_t(kStoredSettingCount));
        for (const auto &[command, kept] : bus.reader(0).stored)
            QVERIFY(kept.size() <= kStoredSettingLength);
    }
};

QTEST_GUILESS_MAIN(TestSimHardening)
#include "test_simhardening.moc"
