// Firmware images, upload payloads and the simulated boot loader, without the window.
#include <QtTest>

#include "faults.h"
#include "firmwareimage.h"
#include "frame.h"
#include "readerlogic.h"
#include "uploadpayloads.h"

using namespace q3l;

namespace {

// Spaces are stripped first, so grouped text such as "D26F 000E1000" reads the same as single
// bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

const QByteArray kKey = hex("6D F1 0A 93 2C B7 58 E4");

// Bytes 1, 2, 3, ... (never 0xFF, so that the fill is told apart from data).
QByteArray counting(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = static_cast<char>(1 + i % 250);
    return out;
}

QByteArray pageBytes(const FirmwareImage &image, int page, int from, int count)
{
    return QByteArray(reinterpret_cast<const char *>(image.page(page)) + from, count);
}

std::uint8_t scrambled(std::uint8_t raw, int k)
{
    // XOR with key byte k, which is its own inverse; callers pass k as the position modulo 8.
    return raw ^ static_cast<std::uint8_t>(kKey.at(k));
}

} // namespace

class TestUpload : public QObject
{
    Q_OBJECT
private slots:
    void loaderSizes_data()
    {
        QTest::addColumn<int>("dataBytes"); // after the header of a scrambled file
        QTest::addColumn<bool>("lab");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("pages");
        // Page counts follow 512-byte pages: 1030 data bytes are 2 × 512 + 6, so a third page
        // holds 6.
        QTest::newRow("scrambled 1024: two whole pages") << 1024 << true << int(ImageFault::None) << 2;
        QTest::newRow("scrambled 1030: a third page of 6 bytes") << 1030 << true << int(ImageFault::None) << 3;
        QTest::newRow("plain 600") << 600 << false << int(ImageFault::None) << 2;
        QTest::newRow("plain 513") << 513 << false << int(ImageFault::None) << 2;
        // 257536 is 503 × 512, the largest accepted image; one byte more is TooLarge in either
        // format, counted after the 16-byte header when scrambled.
        QTest::newRow("plain, the whole store") << 257536 << false << int(ImageFault::None) << 503;
        QTest::newRow("plain, one byte over the store") << 257537 << false << int(ImageFault::TooLarge) << 0;
        QTest::newRow("scrambled, one byte over the store") << 257537 << true << int(ImageFault::TooLarge) << 0;
        // An empty plain file is Empty, while a scrambled file with only its header is NoData.
        QTest::newRow("plain, empty") << 0 << false << int(ImageFault::Empty) << 0;
        QTest::newRow("scrambled, header only") << 0 << true << int(ImageFault::NoData) << 0;
    }
    void loaderSizes()
    {
        QFETCH(int, dataBytes);
        QFETCH(bool, lab);
        QFETCH(int, fault);
        QFETCH(int, pages);
        const QByteArray data = counting(dataBytes);
        // A scrambled file starts with the model name padded with blanks to a 16-byte header.
        const QByteArray file = lab ? QByteArray("VN44-A5").leftJustified(16, ' ') + data : data;
        // Through a real file: the name decides the format.
        QTemporaryDir dir;
        // The mixed-case .LaB extension selects the scrambled format; .bin selects plain.
        const QString path = dir.filePath(lab ? QStringLiteral("image.LaB") : QStringLiteral("image.bin"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        const ImageLoad load = LoadFirmwareImage(path, kKey);
        QCOMPARE(int(load.fault), fault);
        if (!load.ok())
            return;
        const FirmwareImage &image = load.image;
        QCOMPARE(image.pageCount, pages);
        QCOMPARE(image.scrambled, lab);
        // The last page: its data, the last 8-byte group completed with the last byte read
        // (before descrambling), then 0xFF.
        const int last = pages - 1;
        // For 1030 bytes: last = 2, inLast = 6, padded = 8, so bytes 0-5 are data, 6-7 repeat byte
        // 1029 and 8-511 are 0xFF; for 513 bytes inLast = 1 and padded = 8.
        const int inLast = dataBytes - last * kFirmwarePageSize;
        const int padded = (inLast + 7) / 8 * 8;
        for (int i = 0; i < kFirmwarePageSize; ++i) {
            // std::min clamps the index, so every position past the data reuses the last byte;
            // beyond padded that value is read but ignored.
            const auto raw = static_cast<std::uint8_t>(data.at(last * kFirmwarePageSize + std::min(i, inLast - 1)));
            // The key index is i % 8 within the page; since 512 is a multiple of 8 this equals the
            // file offset modulo 8.
            const std::uint8_t expected = i >= padded ? 0xFF : (lab ? scrambled(raw, i % 8) : raw);
            QVERIFY2(image.page(last)[i] == expected, qPrintable(QStringLiteral("page %1 byte %2").arg(last).arg(i)));
        }
        // And the first page holds the file's first bytes.
        const auto first = static_cast<std::uint8_t>(data.at(0));
        QCOMPARE(image.page(0)[0], lab ? scrambled(first, 0) : first);
        // Byte 9 takes key index 1 (9 % 8) and holds 10 before scrambling.
        QCOMPARE(image.page(0)[9], lab ? scrambled(static_cast<std::uint8_t>(data.at(9)), 1) : static_cast<std::uint8_t>(data.at(9)));
    }

    void loaderKeepsTheFill()
    {
        // The third page of a 1030-byte image: 6 data bytes, two repeating the last one, 0xFF.
        const QByteArray data = counting(1030);
        // loadFirmwareBytes skips the file and takes the format as a flag; it accepts a header of
        // 16 blanks.
        const ImageLoad load = loadFirmwareBytes(QByteArray(16, ' ') + data, true, kKey);
        QVERIFY(load.ok());
        const auto lastRaw = static_cast<std::uint8_t>(data.at(1029));
        QByteArray repeated;
        // Key indices 6 and 7: the repeated bytes fill positions 6 and 7 of the last 8-byte group.
        repeated.append(char(scrambled(lastRaw, 6)));
        repeated.append(char(scrambled(lastRaw, 7)));
        QCOMPARE(pageBytes(load.image, 2, 6, 2), repeated);
        QCOMPARE(pageBytes(load.image, 2, 8, 504), QByteArray(504, char(0xFF)));
        // A plain 513-byte image: the second page starts with its last byte eight times.
        const QByteArray plain = counting(513);
        const ImageLoad second = loadFirmwareBytes(plain, false, kKey);
        // One byte on page two, 13 from counting(), repeated to a full group of eight, then 0xFF.
        QCOMPARE(pageBytes(second.image, 1, 0, 9), QByteArray(8, plain.back()) + char(0xFF));
        // A 600-byte image: bytes 512-599 on the second page, 0xFF from byte 88 on.
        const QByteArray six = counting(600);
        const ImageLoad third = loadFirmwareBytes(six, false, kKey);
        // 600 − 512 = 88 data bytes, already a multiple of 8, so no byte is repeated and 424 fill
        // bytes complete the page.
        QCOMPARE(pageBytes(third.image, 1, 0, 88), six.mid(512));
        QCOMPARE(pageBytes(third.image, 1, 88, 424), QByteArray(424, char(0xFF)));
    }

    void modelRule_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("firmware"); // cross pairs allowed
        QTest::addColumn<bool>("isp"); // strict
        QTest::newRow("same model") << QByteArray("VN44-A5") << "VN44-A5" << true << true;
        QTest::newRow("blanks around it") << QByteArray("  VN44-A5       ") << "VN44-A5" << true << true;
        // A PX-prefixed E5 header fits the matching A5 reader only under WithPartners.
        QTest::newRow("partner of VN42-A5, then blanks") << QByteArray("PXVN42-E5       ") << "VN42-A5" << true << false;
        // The zero byte ends the model name, so the junk after it is ignored.
        QTest::newRow("partner of VN44-A5, cut by a zero") << QByteArray("PXVN44-E5\0junk!!", 16) << "VN44-A5" << true << false;
        // The pairing is one-way: an A5 header does not fit a PX...E5 reader.
        QTest::newRow("the pair does not work backwards") << QByteArray("VN42-A5") << "PXVN42-E5" << false << false;
        QTest::newRow("partner of the other pair") << QByteArray("PXVN44-E5") << "VN42-A5" << false << false;
        QTest::newRow("another model") << QByteArray("VN44-B5") << "VN44-A5" << false << false;
        QTest::newRow("blank header, no reader") << QByteArray(16, ' ') << "" << false << false;
        QTest::newRow("zero header, no reader") << QByteArray(16, '\0') << "" << false << false;
        // An empty device name never fits, whatever the header.
        QTest::newRow("no reader connected") << QByteArray("VN44-A5") << "" << false << false;
    }
    void modelRule()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, device);
        // Short headers are padded to the 16-byte form first, so both table forms go through the
        // same parse.
        const QString model = headerModel(header.leftJustified(16, ' '));
        QTEST(firmwareModelFits(model, device, ModelRule::WithPartners), "firmware");
        QTEST(firmwareModelFits(model, device, ModelRule::Strict), "isp");
    }

    void payloads_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray code = hex("D2 6F");
        // No speed leaves the four speed bytes zero, the same as an index outside the list; index
        // 0 gives 0x01C200 = 115200 and index 3 gives 0x0E1000 = 921600.
        QTest::newRow("entry at the current speed") << upgradeEntryPayload(code, std::nullopt) << hex("D2 6F 00 00 00 00 00 00");
        QTest::newRow("entry at 115200") << upgradeEntryPayload(code, 0) << hex("D2 6F 00 01 C2 00 00 00");
        QTest::newRow("entry at 921600") << upgradeEntryPayload(code, 3) << hex("D2 6F 00 0E 10 00 00 00");
        QTest::newRow("entry, index outside the list") << upgradeEntryPayload(code, 4) << hex("D2 6F 00 00 00 00 00 00");
        QTest::newRow("exit") << upgradeExitPayload(hex("B9 1F")) << hex("B9 1F 00 00 00 00 00 00");
        // The first four bytes hold page × 512: page 5 gives 0x00000A00 = 2560 and page 502 gives
        // 0x0003EC00 = 257024.
        QTest::newRow("read page 5") << pageReadPayload(5) << hex("00 00 0A 00 00 00 00 00");
        QTest::newRow("read page 502") << pageReadPayload(502) << hex("00 03 EC 00 00 00 00 00");
        // The font speed sits in the first four bytes, 0x00070800 = 460800, unlike the entry
        // payload, which puts it after the two-byte code.
        QTest::newRow("font switch to 460800") << fontSwitchPayload(2) << hex("00 07 08 00 00 00 00 00");
        QTest::newRow("font switch outside the list") << fontSwitchPayload(-1) << hex("00 00 00 00 00 00 00 00");
        QTest::newRow("font restart") << fontRestartPayload() << hex("00 00 00 00 00 00 00 01");
        const QByteArray page(kFirmwarePageSize, char(0xA5));
        QTest::newRow("write page 5") << pageWritePayload(5, reinterpret_cast<const std::uint8_t *>(page.constData()))
                                      << hex("00 00 0A 00 00 00 00 00") + page;
        const QByteArray font(kFontPageSize, char(0x5A));
        // Font pages use the last four bytes at 256 bytes per page: 300 × 256 = 76800 =
        // 0x00012C00.
        QTest::newRow("font page 300") << fontPagePayload(300, reinterpret_cast<const std::uint8_t *>(font.constData()))
                                       << hex("00 00 00 00 00 01 2C 00") + font;
    }
    void payloads()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        QCOMPARE(payload.toHex(' '), expected.toHex(' '));
    }

    void replyChecks()
    {
        // A font page counts only with 8 reply bytes whose last four echo the address.
        const QByteArray good = hex("06 00 0C 80 00 05 91 00 00 00 00 00 01 2C 00");
        const auto *g = reinterpret_cast<const std::uint8_t *>(good.constData());
        QVERIFY(fontPageAccepted(g, 15, 300));
        QVERIFY(!fontPageAccepted(g, 15, 301));
        QVERIFY(!fontPageAccepted(g, 7, 300));
        // A read-back verifies a page only when it holds the whole page and it is the same.
        QByteArray page(kFirmwarePageSize, '\x11');
        const QByteArray readBack = hex("06 02 0C 80 00 00 3F 00 00 0A 00 00 00 00 00") + page;
        const auto *r = reinterpret_cast<const std::uint8_t *>(readBack.constData());
        const auto *p = reinterpret_cast<const std::uint8_t *>(page.constData());
        // 527 is the 15-byte header plus the 512-byte page; with only 15 bytes the page data is
        // missing.
        QVERIFY(pageReadMatches(r, 527, p));
        QVERIFY(!pageReadMatches(r, 15, p));
        // Changing the last byte proves the comparison covers the whole page.
        page[511] = '\x12';
        QVERIFY(!pageReadMatches(r, 527, p));
    }

    void fontFiles_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("fault");
        QTest::newRow("1000 bytes") << 1000 << int(ImageFault::None);
        QTest::newRow("the whole memory") << int(kFontMaxBytes) << int(ImageFault::None);
        QTest::newRow("one byte over") << int(kFontMaxBytes) + 1 << int(ImageFault::TooLarge);
        QTest::newRow("empty") << 0 << int(ImageFault::Empty);
    }
    void fontFiles()
    {
        QFETCH(int, size);
        QFETCH(int, fault);
        const QByteArray data = counting(size);
        const FontLoad load = loadFontBytes(data);
        QCOMPARE(int(load.fault), fault);
        if (!load.ok())
            return;
        // A loaded font fills the whole memory: file bytes first, 0xFF after.
        QCOMPARE(load.memory.size(), kFontMaxBytes);
        QCOMPARE(load.memory.left(size), data);
        QCOMPARE(load.memory.mid(size), QByteArray(int(kFontMaxBytes) - size, char(0xFF)));
    }

    void bootLoader()
    {
        // The simulated boot loader: entry, page store, read-back, exit; only its own
        // commands while in upgrade mode.
        using namespace q3l::sim;
        ReaderBus bus(ReaderIdentity {}, 1);
        // Sends one request with default addressing through the parser to the bus at the given
        // channel speed, and returns the reply after its 7-byte header, or nullopt when the bus
        // gives none.
        auto ask = [&bus](std::uint16_t command, const QByteArray &payload, int channelBaud = 0) -> std::optional<QByteArray> {
            const auto answer = bus.handle(parseRequest(buildRequest(Addressing {}, command, payload)), channelBaud);
            if (!answer || !answer->reply)
                return std::nullopt;
            return answer->reply->mid(7);
        };
        const QByteArray page(512, '\x42');
        // The entry payload with speed bytes 0x000E1000 moves the reader to 921600.
        QVERIFY(ask(0x003D, hex("D26F 000E1000 0000")).has_value());
        QCOMPARE(bus.reader(0).lineBaud, 921600);
        // In upgrade mode an ordinary command gets no answer, and at the old speed neither does
        // the boot loader's.
        QVERIFY(!ask(0x0001, QByteArray(), 921600)); // not the boot loader's
        QVERIFY(!ask(0x003D, QByteArray(), 115200)); // at the old speed: garbage to it
        QCOMPARE(ask(0x003D, QByteArray(), 921600)->size(), 8);
        QVERIFY(ask(0x003E, hex("00000A00 00000000") + page, 921600).has_value());
        // A page written at address 0x00000A00 reads back with its address echoed; an unwritten
        // page at 0x00000800 reads as 0xFF.
        QCOMPARE(*ask(0x003F, hex("00000A00 00000000"), 921600), hex("00000A00 00000000") + page);
        QCOMPARE(*ask(0x003F, hex("00000800 00000000"), 921600), hex("00000800 00000000") + QByteArray(512, char(0xFF)));
        // 0x00000A01 is not a multiple of 512, so the write is refused.
        QVERIFY(!ask(0x003E, hex("00000A01 00000000") + page, 921600)); // not a page address
        // The exit payload restores lineBaud 0, after which requests at the default channel speed
        // work again.
        QVERIFY(ask(0x003D, hex("B91F 00000000 0000"), 921600).has_value());
        QCOMPARE(bus.reader(0).lineBaud, 0);
        QVERIFY(ask(0x0001, QByteArray()).has_value());
        QVERIFY(!ask(0x003E, hex("00000A00 00000000") + page)); // outside upgrade mode
        // Command 0x003B writes outside upgrade mode, where 0x003E is refused, and the page reads
        // back after the 8 echoed address bytes.
        QVERIFY(ask(0x003B, hex("00000C00 00000000") + page).has_value()); // ISP writes in any mode
        QCOMPARE(ask(0x003F, hex("00000C00 00000000"))->mid(8), page);

        // Font memory: the speed switch lasts until a restart.
        QCOMPARE(*ask(0x0591, hex("000E1000 00000000")), hex("000E1000 00000000"));
        QCOMPARE(bus.reader(0).lineBaud, 921600);
        // Page 300, at address 76800, stores 256 bytes that fontPage then returns.
        QCOMPARE(*ask(0x0591, hex("00000000 00012C00") + QByteArray(256, '\x01'), 921600), hex("00000000 00012C00"));
        QCOMPARE(fontPage(bus.reader(0), 300), QByteArray(256, '\x01'));
        // The font path's restart names no reader (serial 0): the reader does not answer it,
        // but it is back at its normal speed all the same.
        ask(0x000F, hex("00000000 00000001"), 921600);
        QCOMPARE(bus.reader(0).lineBaud, 0);
    }

    void spoiledReplies()
    {
        // flip and cut keep the frame well formed: the tool sees a good reply with other bytes.
        using namespace q3l::sim;
        for (const bool crc : { false, true }) {
            const Addressing addressing { AddressMode::ById, 1, 0, crc };
            const QByteArray reply = buildReply(addressing, 0x0591, hex("00000000 00012C00"));
            for (const QByteArray &spoiled : { withFlippedByte(reply), withPayloadCut(reply, 3) }) {
                ReplyCollector collector;
                bool complete = false;
                for (char byte : spoiled)
                    complete = collector.feed(static_cast<std::uint8_t>(byte));
                QVERIFY(complete);
                // With CRC on, the spoiled frame still passes its CRC check, so only the payload
                // bytes show the damage.
                if (crc)
                    QVERIFY(replyCrcMatches(collector.data(), collector.count()));
            }
            const QByteArray flipped = withFlippedByte(reply);
            // The flipped byte is the last one before the two CRC bytes, or the very last without
            // CRC, and becomes 0xFF.
            QCOMPARE(static_cast<std::uint8_t>(flipped.at(flipped.size() - (crc ? 3 : 1))), 0xFF);
            QCOMPARE(withPayloadCut(reply, 3).size(), reply.size() - 5);
        }
        // page= and times= narrow a rule down.
        std::vector<FaultRule> rules { *parseFaultRule(QStringLiteral("silent,cmd=0x003E,page=2,times=2")) };
        // The rule only touches 0x003E; with last argument 2, third-argument values 2 and 3 are
        // silenced but 1 and 4 are not, a window two long.
        QVERIFY(!selectFaults(rules, 0x003E, 1, 1).silent);
        QVERIFY(!selectFaults(rules, 0x003F, 1, 2).silent);
        QVERIFY(selectFaults(rules, 0x003E, 2, 2).silent);
        QVERIFY(selectFaults(rules, 0x003E, 3, 2).silent);
        QVERIFY(!selectFaults(rules, 0x003E, 4, 2).silent);
        // times=0 and a non-numeric cut are rejected at parse time.
        QVERIFY(!parseFaultRule(QStringLiteral("flip,times=0")));
        QVERIFY(!parseFaultRule(QStringLiteral("cut=x")));
        // Font address 76800 / 256 gives page 300.
        QCOMPARE(sim::requestedPage(0x0591, hex("00000000 00012C00") + QByteArray(256, 0)), std::optional<std::uint32_t>(300));
    }
};

QTEST_MAIN(TestUpload)
#include "test_upload.moc"
