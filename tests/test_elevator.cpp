// Elevator call frames: frames from field values, the floor bitmap, the stored-mode decoder,
// and the page against the simulated reader.
#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "callframe.h"
#include "testbytes.h"
#include "windowfixture.h"

using namespace q3l;

// QTest::addColumn and QFETCH need both enum types registered with the meta-type system, so they
// are declared here before any data function uses them.
Q_DECLARE_METATYPE(q3l::CallForm)
Q_DECLARE_METATYPE(q3l::LiftSize)

namespace {

// Turns a hex literal into bytes and then into the spaced text the TX and RX boxes show, so
// expected box contents can be written in the same form as the frame constants.
QString spaced(const char *text)
{
    return spacedHexText(hex(text));
}

// Builds the frame from the page's default field values; value_or turns a refused build into an
// empty array, so a comparison fails instead of reading an empty optional.
QByteArray defaultFrame(CallForm form, LiftSize size)
{
    return buildCallFrame(form, size, defaultCallFields(form, size)).value_or(QByteArray());
}

// Default single-floor frame, 32 bytes: bytes 2-3 read 00 14 = 20 = 32 - 12 and byte 13 reads 12
// hex = 18 = 32 - 14, the two length rules checked in defaultFrames.
const char *const kDefaultSingle = "17 30 00 14 01 01 11 01 00 00 00 00 01 12 00 01 01 01 00 00 00 01 00 00 01 01 00 00 00 01 00 00";
// Default 64-floor frame, 40 bytes, whose last 8 bytes are the floor bitmap: 00 1C = 28 = 40 - 12
// and 1A = 26 = 40 - 14.
const char *const kDefaultMulti64 = "17 30 00 1C 01 01 11 01 00 00 00 00 02 1A 00 01 01 01 00 00 00 01 00 00 01 00 00 00 00 00 08 00"
                                    " 00 00 00 00 00 00 00 00";

// A reply as the link hands it over: header (7 bytes) then the payload.
QByteArray reply(const QByteArray &payload)
{
    // decodeStoredCall is handed whole replies, so each payload gets this 7-byte header in front;
    // the storedModes row names count header, mode, length and frame together, e.g. 7 + 2 + 32 =
    // 41.
    return hex("06 00 00 80 00 11 F2") + payload;
}

} // namespace

class TestElevator : public QObject
{
    Q_OBJECT
private slots:
    // One row per form and lift size; the 32-floor frame is 36 bytes, four shorter than the
    // 64-floor one, with 00 18 = 24 and 16 hex = 22 as its lengths.
    void defaultFrames_data()
    {
        QTest::addColumn<CallForm>("form");
        QTest::addColumn<LiftSize>("size");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("single floor") << CallForm::SingleFloor << LiftSize::Floors64 << hex(kDefaultSingle);
        QTest::newRow("64 floors") << CallForm::MultipleFloors << LiftSize::Floors64 << hex(kDefaultMulti64);
        QTest::newRow("32 floors") << CallForm::MultipleFloors << LiftSize::Floors32
                                   << hex("17 30 00 18 01 01 11 01 00 00 00 00 02 16 00 01 01 01 00 00 00 01 00 00 01 00 00 00 00 00 04 00"
                                          " 00 00 00 00");
    }
    void defaultFrames()
    {
        QFETCH(CallForm, form);
        QFETCH(LiftSize, size);
        QFETCH(QByteArray, frame);
        const QByteArray built = defaultFrame(form, size);
        // Comparing hex text rather than raw arrays makes a failure print both frames byte by
        // byte.
        QCOMPARE(built.toHex(' '), frame.toHex(' '));
        // The frame states the length it has: bytes after the 12-byte header, and after the
        // data length byte.
        QCOMPARE(int(built[2]) << 8 | int(built[3]), built.size() - 12);
        QCOMPARE(int(built[13]), built.size() - 14);
        // callFrameBytes, asked without building anything, must give the same 32, 40 or 36 bytes
        // the build produced.
        QCOMPARE(built.size(), callFrameBytes(form, size));
    }

    void requests()
    {
        const QByteArray single = defaultFrame(CallForm::SingleFloor, LiftSize::Floors64);
        // A test request is the wait byte followed by the frame: a wait of 20 becomes the byte 14
        // hex.
        QCOMPARE(callTestPayload(20, single).toHex(' '), (hex("14") + hex(kDefaultSingle)).toHex(' '));
        // A set-mode request starts with the form's mode byte, 01 here, and the frame follows, so
        // the frame's first byte 17 comes second.
        QCOMPARE(callModePayload(CallForm::SingleFloor, single).left(2).toHex(' '), QByteArray("01 17"));
        // Only the mode byte is checked here: the form passed in picks it, 02 for multiple floors,
        // whatever frame is given.
        QCOMPARE(callModePayload(CallForm::MultipleFloors, single).left(1).toHex(' '), QByteArray("02"));
    }

    void framesOnlyFromWholeFields_data()
    {
        QTest::addColumn<CallForm>("form");
        QTest::addColumn<LiftSize>("size");
        QTest::addColumn<int>("field");
        QTest::addColumn<QByteArray>("value");
        // "173" in a 2-byte box must not become 17 03, nor a torn frame.
        QTest::newRow("short destination floor") << CallForm::SingleFloor << LiftSize::Floors64 << 15 << hex("17");
        // Field 6 is given five bytes; a field longer than its slot is refused just as the short
        // destination floor is.
        QTest::newRow("wide reserve") << CallForm::SingleFloor << LiftSize::Floors64 << 6 << hex("00 00 00 00 00");
        // Eight bytes is the 64-floor bitmap width, so with 32 floors it does not fit.
        QTest::newRow("64-floor bitmap with 32 floors")
            << CallForm::MultipleFloors << LiftSize::Floors32 << int(FieldFloorBitmap) << QByteArray(8, '\0');
        // A field index of -1 removes the last field, leaving the list one short of what the form
        // needs.
        QTest::newRow("missing field") << CallForm::MultipleFloors << LiftSize::Floors64 << -1 << QByteArray();
    }
    void framesOnlyFromWholeFields()
    {
        QFETCH(CallForm, form);
        QFETCH(LiftSize, size);
        QFETCH(int, field);
        QFETCH(QByteArray, value);
        // Starts from the defaults, which do build a frame, so only the one changed field can
        // cause the refusal.
        QList<QByteArray> fields = defaultCallFields(form, size);
        if (field < 0)
            fields.removeLast();
        else
            fields[field] = value;
        // buildCallFrame answers with an empty optional rather than a partial frame.
        QVERIFY(!buildCallFrame(form, size, fields));
    }

    void floorBitmaps_data()
    {
        QTest::addColumn<QList<int>>("floors");
        QTest::addColumn<LiftSize>("size");
        QTest::addColumn<QString>("text");
        // Floor n sets bit (n - 1) % 8 of byte (n - 1) / 8, bytes in ascending order: 42 gives bit
        // 1 of byte 5, so 02 is the sixth byte.
        QTest::newRow("1, 9, 42 of 64") << QList<int> { 1, 9, 42 } << LiftSize::Floors64 << "0101000000020000";
        QTest::newRow("32 of 32") << QList<int> { 32 } << LiftSize::Floors32 << "00000080";
        QTest::newRow("1-8") << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 } << LiftSize::Floors32 << "FF000000";
        QTest::newRow("64 of 64") << QList<int> { 64 } << LiftSize::Floors64 << "0000000000000080";
        // An empty floor list still gives all 8 bytes, each zero.
        QTest::newRow("none") << QList<int> {} << LiftSize::Floors64 << "0000000000000000";
        // Floors outside 1..32 set no bit: 33 and 0 are ignored and 2 gives bit 1 of byte 0, 02.
        QTest::newRow("33 has no bit with 32") << QList<int> { 33, 0, 2 } << LiftSize::Floors32 << "02000000";
    }
    void floorBitmaps()
    {
        QFETCH(QList<int>, floors);
        QFETCH(LiftSize, size);
        QFETCH(QString, text);
        // fieldText gives the field's bytes as unspaced upper-case hex, the form the bitmap box
        // shows.
        QCOMPARE(fieldText(floorBitmap(floors, size)), text);
    }

    void storedModes_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<CallForm>("form");
        QTest::addColumn<LiftSize>("size");
        QTest::addColumn<QString>("bitmap");
        const QByteArray single = hex(kDefaultSingle);
        // A counting bitmap replaces the default zeros after the first 32 bytes, so a reversed
        // byte order in the decoded field would show.
        const QByteArray multi64 = hex(kDefaultMulti64).left(32) + hex("01 02 03 04 05 06 07 08");
        // The 32-floor frame keeps its first 32 bytes and ends with a 4-byte bitmap, 36 bytes in
        // all.
        const QByteArray multi32 = defaultFrame(CallForm::MultipleFloors, LiftSize::Floors32).left(32) + hex("80 00 00 01");
        // The byte after the mode is the frame length: 20 hex = 32 here, 28 = 40 and 24 = 36 in
        // the next two rows.
        QTest::newRow("single, count 41") << hex("01 20") + single << true << CallForm::SingleFloor << LiftSize::Floors64 << "";
        QTest::newRow("multi, count 49") << hex("02 28") + multi64 << true << CallForm::MultipleFloors << LiftSize::Floors64
                                         << "0102030405060708";
        QTest::newRow("multi, count 45") << hex("02 24") + multi32 << true << CallForm::MultipleFloors << LiftSize::Floors32 << "80000001";
        // Mode 00 with length 00 is the answer when nothing is stored, and it decodes to nothing.
        QTest::newRow("nothing stored") << hex("00 00") << false << CallForm::SingleFloor << LiftSize::Floors64 << "";
        // Each refused row breaks one agreement: mode 01 with a 36-byte length, 24 = 36 against a
        // 40-byte frame, mode 03, and 31 bytes behind a length of 32.
        QTest::newRow("single mode, multi length") << hex("01 24") + multi32 << false << CallForm::SingleFloor << LiftSize::Floors64 << "";
        QTest::newRow("length byte disagrees") << hex("02 24") + multi64 << false << CallForm::SingleFloor << LiftSize::Floors64 << "";
        QTest::newRow("unknown mode") << hex("03 28") + multi64 << false << CallForm::SingleFloor << LiftSize::Floors64 << "";
        QTest::newRow("frame cut short") << hex("01 20") + single.left(31) << false << CallForm::SingleFloor << LiftSize::Floors64 << "";
    }
    void storedModes()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, decodes);
        const QByteArray bytes = reply(payload);
        // The decoder works on a pointer and byte count over the whole reply, header included.
        const auto stored = decodeStoredCall(reinterpret_cast<const std::uint8_t *>(bytes.constData()), int(bytes.size()));
        QCOMPARE(stored.has_value(), decodes);
        // Refused rows stop here; their form, size and bitmap columns are not read.
        if (!decodes)
            return;
        QTEST(stored->form, "form");
        QTEST(stored->size, "size");
        // The fields give back the frame, the bitmap in frame order.
        QCOMPARE(buildCallFrame(stored->form, stored->size, stored->fields)->toHex(' '), payload.mid(2).toHex(' '));
        QFETCH(QString, bitmap);
        // An empty bitmap column skips the bitmap check, as for the single-floor row.
        if (!bitmap.isEmpty())
            QCOMPARE(fieldText(stored->fields.last()), bitmap);
    }

    void pageOpensWithSixtyFourFloors()
    {
        // A fresh window shows the 64-floor default frame: 001C and 1A are its two lengths, 08
        // appears where the 32-floor layout shows 04, and the bitmap is 16 zero digits.
        WindowFixture f;
        f.open();
        QVERIFY(f.get<QRadioButton>("rbEl64F")->isChecked());
        QCOMPARE(f.text("edEvLength2"), QStringLiteral("001C"));
        QCOMPARE(f.text("edEvMDat2"), QStringLiteral("1A"));
        QCOMPARE(f.text("edEvMDat16"), QStringLiteral("08"));
        QCOMPARE(f.text("edEvMDat18"), QStringLiteral("0000000000000000"));
        // Both wait boxes hold decimal text: 20 is sent as the byte 14 hex.
        QCOMPARE(f.text("edEvWait1"), QStringLiteral("20"));
        QCOMPARE(f.text("edEvWait2"), QStringLiteral("20"));
        // Floor 42 is above 32, so its box being shown confirms the 64-floor layout.
        QVERIFY(!f.get("chkEv42")->isHidden());
    }

    void floorBoxesAndLiftSize()
    {
        WindowFixture f;
        f.open();
        // Checking floors 1, 9 and 42 sets bits in bytes 0, 1 and 5, the same bitmap as the
        // floorBitmaps row.
        for (const char *box : { "chkEv1", "chkEv9", "chkEv42" })
            f.get<QCheckBox>(box)->click();
        QCOMPARE(f.text("edEvMDat18"), QStringLiteral("0101000000020000"));

        // 32 floors: boxes 33-42 hidden and unchecked, the three boxes follow, 8 digits.
        f.get<QRadioButton>("rbEl32F")->click();
        // Every box above 32 is both hidden and cleared, so none can put a bit into the shorter
        // bitmap.
        for (int floor = 33; floor <= 42; ++floor) {
            auto *box = f.get<QCheckBox>(qPrintable(QStringLiteral("chkEv%1").arg(floor)));
            QVERIFY(box->isHidden());
            QVERIFY(!box->isChecked());
        }
        QVERIFY(!f.get("chkEv32")->isHidden());
        QCOMPARE(f.text("edEvLength2"), QStringLiteral("0018"));
        QCOMPARE(f.text("edEvMDat2"), QStringLiteral("16"));
        QCOMPARE(f.text("edEvMDat16"), QStringLiteral("04"));
        // Floors 1 and 9 survive the switch and 42 is dropped: 01 01 00 00.
        QCOMPARE(f.text("edEvMDat18"), QStringLiteral("01010000"));
        // Clicking 1 and 9 again unchecks them, and 32 sets bit 7 of byte 3, giving 80.
        f.get<QCheckBox>("chkEv1")->click();
        f.get<QCheckBox>("chkEv9")->click();
        f.get<QCheckBox>("chkEv32")->click();
        QCOMPARE(f.text("edEvMDat18"), QStringLiteral("00000080"));

        // Back to 64: the boxes return unchecked, floors up to 32 stay.
        f.get<QRadioButton>("rbEl64F")->click();
        QVERIFY(!f.get("chkEv42")->isHidden());
        QVERIFY(!f.get<QCheckBox>("chkEv42")->isChecked());
        QCOMPARE(f.text("edEvLength2"), QStringLiteral("001C"));
        QCOMPARE(f.text("edEvMDat2"), QStringLiteral("1A"));
        QCOMPARE(f.text("edEvMDat16"), QStringLiteral("08"));
        // Floor 32 keeps its bit 7 of byte 3, now followed by four more zero bytes.
        QCOMPARE(f.text("edEvMDat18"), QStringLiteral("0000008000000000"));
    }

    void sendTests_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    // Runs against the simulated reader once over TCP and once over a pty, from sendTests_data.
    void sendTests()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);

        // TX shows the frame without the wait byte; the simulated controller answers 00 and the
        // frame, and RX shows the answer from the byte after the 00.
        QVERIFY(f.click("btnEvSendTestOne"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edEvTx"), spaced(kDefaultSingle));
        // The console line ends with command 11 F1, the wait byte 14 (20 decimal) and the frame.
        QVERIFY(f.text("edCmdTX").endsWith(QStringLiteral("11 F1 14 ") + spaced(kDefaultSingle)));
        QCOMPARE(f.text("edEvRx"), spaced(kDefaultSingle));

        // Wait 5 and floor 42 change two bytes of the multiple-floor request.
        f.setText("edEvWait2", "5");
        f.get<QCheckBox>("chkEv42")->click();
        QVERIFY(f.click("btnEvSendTestMult"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The spaced text uses three characters per byte, so chopping 9 drops the last three
        // bytes; floor 42 puts 02 at bitmap byte 5, frame byte 37, the first of those three.
        const QString multi = spaced(kDefaultMulti64).chopped(9) + QStringLiteral("02 00 00 ");
        QCOMPARE(f.text("edEvTx2"), multi);
        // The wait box's 5 goes out as 05 after the command.
        QVERIFY(f.text("edCmdTX").endsWith(QStringLiteral("11 F1 05 ") + multi));
        QCOMPARE(f.text("edEvRx2"), multi);
    }

    void setModeThenRetrieve_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("liftSize"); // empty: the single-floor form
        QTest::newRow("single floor, tcp") << true << "";
        QTest::newRow("32 floors, pty") << false << "rbEl32F";
        QTest::newRow("64 floors, tcp") << true << "rbEl64F";
    }
    void setModeThenRetrieve()
    {
        QFETCH(bool, tcp);
        QFETCH(QString, liftSize);
        const bool single = liftSize.isEmpty();
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);
        if (single) {
            f.setText("edEvDat9", "0105");
            QVERIFY(f.click("btnEvSetOne"));
        } else {
            f.get<QRadioButton>(qPrintable(liftSize))->click();
            f.get<QCheckBox>("chkEv3")->click();
            f.get<QCheckBox>("chkEv32")->click();
            f.setText("edEvMDat8", "0007");
            QVERIFY(f.click("btnEvSetMult"));
        }
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        const char *tx = single ? "edEvTx" : "edEvTx2";
        const char *rx = single ? "edEvRx" : "edEvRx2";
        QVERIFY(!f.text(tx).isEmpty());
        // Setting uses command 11 F2, then mode byte 01 or 02, then the frame shown in TX.
        QVERIFY(f.text("edCmdTX").endsWith(QStringLiteral("11 F2 0%1 ").arg(single ? 1 : 2) + f.text(tx)));
        // The reader answers mode, length, frame: RX shows the frame it stored.
        QCOMPARE(f.text(rx), f.text(tx));
        // Kept to compare with what the second window reads back.
        const QString stored = f.text(tx);

        // A fresh window on the other tab with the other lift size reads it back.
        WindowFixture g;
        g.open();
        g.useSim(sim, tcp);
        auto *pcEv = g.get<QTabWidget>("pcEv");
        pcEv->setCurrentWidget(g.get(single ? "tsEv2" : "tsEv1"));
        // For the 64-floor case the second window is switched to 32 floors, and in the 32-floor
        // case it opens at 64, so the lift size must come from the stored frame.
        if (liftSize == QLatin1String("rbEl64F"))
            g.get<QRadioButton>("rbEl32F")->click();
        // Floor 5's box is checked before retrieving, to show later which boxes the decode leaves
        // alone.
        g.get<QCheckBox>("chkEv5")->click();
        const QString floorBoxesBitmap = g.text("edEvMDat18");
        // TX gets text first so the check below shows that retrieving clears it.
        g.setText("edEvTx", "previous");
        QVERIFY(g.click("btnGetEv"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        // The stored frame appears in edEvRx for both forms, even though the multiple form's own
        // send boxes are edEvTx2 and edEvRx2.
        QCOMPARE(g.text("edEvTx"), QString());
        QCOMPARE(g.text("edEvRx"), stored);
        // The decode switches to the tab of the stored form, away from the one the window was set
        // to.
        QCOMPARE(pcEv->currentWidget()->objectName(), QString::fromLatin1(single ? "tsEv1" : "tsEv2"));
        if (single) {
            QCOMPARE(g.text("edEvDat9"), QStringLiteral("0105"));
            // 1730 is the frame's first two bytes, the 17 30 every default frame begins with.
            QCOMPARE(g.text("edEvIdentifier"), QStringLiteral("1730"));
            QCOMPARE(g.text("edEvRes1"), QStringLiteral("00000000"));
            // The single form leaves the bitmap box as floor 5's click made it.
            QCOMPARE(g.text("edEvMDat18"), floorBoxesBitmap);
            return;
        }
        const bool small = liftSize == QLatin1String("rbEl32F");
        QVERIFY(g.get<QRadioButton>(qPrintable(liftSize))->isChecked());
        QCOMPARE(g.get("chkEv33")->isHidden(), small);
        QCOMPARE(g.text("edEvLength2"), QString::fromLatin1(small ? "0018" : "001C"));
        QCOMPARE(g.text("edEvMDat8"), QStringLiteral("0007"));
        // Floors 3 and 32 give 04 in byte 0 and 80 in byte 3; the 64-floor bitmap adds four zero
        // bytes.
        QCOMPARE(g.text("edEvMDat18"), QString::fromLatin1(small ? "04000080" : "0400008000000000"));
        // The floor boxes are not set from the bitmap.
        QVERIFY(!g.get<QCheckBox>("chkEv3")->isChecked());
        // Floor 5 stays checked although its bit is absent from the stored bitmap.
        QVERIFY(g.get<QCheckBox>("chkEv5")->isChecked());
    }

    void modesThatMatchNoRowOnlyShowTheirBytes()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText("edEvDat9", "0105");
        f.setText("edEvRx", "previous");
        // Nothing stored yet: 00 00.
        QVERIFY(f.click("btnGetEv"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // An empty store clears RX and leaves the destination floor box as typed.
        QCOMPARE(f.text("edEvRx"), QString());
        QCOMPARE(f.text("edEvDat9"), QStringLiteral("0105"));

        // A mode of another kind, stored through the console.
        f.setText("edCommandSend", "11F2");
        // The data starts with mode 03, which decodeStoredCall refuses, as the unknown-mode row
        // shows.
        f.setText("edCommandSendData", "03AABB");
        QVERIFY(f.click("btnSendCommand"));
        // Switching to the multiple-floor tab first shows that a mode matching no form does not
        // move the tab.
        f.get<QTabWidget>("pcEv")->setCurrentWidget(f.get("tsEv2"));
        QVERIFY(f.click("btnGetEv"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // RX shows AA BB without the 03, and no field or tab is changed.
        QCOMPARE(f.text("edEvRx"), QStringLiteral("AA BB "));
        QCOMPARE(f.text("edEvDat9"), QStringLiteral("0105"));
        QCOMPARE(f.get<QTabWidget>("pcEv")->currentWidget()->objectName(), QStringLiteral("tsEv2"));
    }

    void bareAcknowledgeFails()
    {
        SimProcess sim;
        // The --fault options act on commands 11F1 and 11F2, used by the test-send and set
        // buttons; the retrieve further down fails under the same options.
        QVERIFY(sim.start({ "--fault", "ack,cmd=0x11F1", "--fault", "ack,cmd=0x11F2" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        struct Case {
            const char *button, *tx, *rx;
            int frameBytes;
        };
        for (const Case &c : { Case { "btnEvSendTestOne", "edEvTx", "edEvRx", 32 }, Case { "btnEvSetMult", "edEvTx2", "edEvRx2", 40 } }) {
            f.setText(c.rx, "previous");
            QVERIFY(f.click(c.button));
            QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
            // TX is still filled before the failed answer: 32 and 40 bytes at three characters
            // each are 96 and 120.
            QCOMPARE(f.text(c.tx).size(), 3 * c.frameBytes);
            // RX is cleared rather than left holding the earlier text.
            QCOMPARE(f.text(c.rx), QString());
        }
        f.setText("edEvDat9", "0105");
        QVERIFY(f.click("btnGetEv"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
        // A failed retrieve changes no field.
        QCOMPARE(f.text("edEvDat9"), QStringLiteral("0105"));
    }

    void openErrorKeepsTraffic()
    {
        WindowFixture f;
        f.open();
        // The serial-port tab with a device path that cannot exist makes opening the link fail.
        f.get<QTabWidget>("pcPort")->setCurrentWidget(f.get("tsCom"));
        f.get<QComboBox>("cmbPort")->setCurrentText(QStringLiteral("/nonexistent/ttyQ3L"));
        f.setText("edEvTx", "sent before");
        f.setText("edEvRx", "answer before");
        QVERIFY(f.click("btnEvSendTestOne"));
        QVERIFY(f.window->statusText().startsWith(QLatin1String("Connect device error!")));
        // Neither box is touched when the link cannot be opened.
        QCOMPARE(f.text("edEvTx"), QStringLiteral("sent before"));
        QCOMPARE(f.text("edEvRx"), QStringLiteral("answer before"));
    }

    void refusedBoxes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("thirtyTwo");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        // Each row puts one bad value in one box; the status must start with that box's caption
        // and quote the value.
        QTest::newRow("three digits in a 2-byte box") << "btnEvSendTestOne" << false << "edEvDat9"
                                                      << "173"
                                                      << "Destination floor holds";
        QTest::newRow("not hexadecimal") << "btnEvSetOne" << false << "edEvDat5"
                                         << "1G"
                                         << "Verification lcation holds";
        QTest::newRow("empty repeated caption") << "btnEvSetOne" << false << "edEvDat16"
                                                << ""
                                                << "Reserve (frame byte 30) holds";
        QTest::newRow("header reserve") << "btnEvSetMult" << false << "edEvRes2"
                                        << "0000000"
                                        << "Reserve (frame bytes 8-11) holds";
        // Wait boxes take at most two decimal digits: 100 and 1A are both refused.
        QTest::newRow("wait above 99") << "btnEvSendTestOne" << false << "edEvWait1"
                                       << "100"
                                       << "Wait holds";
        QTest::newRow("wait not decimal") << "btnEvSendTestMult" << false << "edEvWait2"
                                          << "1A"
                                          << "Wait holds";
        // The bitmap box must match the lift size: 8 digits with 64 floors and 16 digits with 32
        // floors are both refused.
        QTest::newRow("32-floor bitmap with 64 F") << "btnEvSetMult" << false << "edEvMDat18"
                                                   << "00000001"
                                                   << "floor holds";
        QTest::newRow("64-floor bitmap with 32 F") << "btnEvSendTestMult" << true << "edEvMDat18"
                                                   << "0000000100000000"
                                                   << "floor holds";
    }
    void refusedBoxes()
    {
        QFETCH(QString, button);
        QFETCH(bool, thirtyTwo);
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // The 64-floor bitmap row needs the 32-floor size, so the width check is the one that
        // refuses it.
        if (thirtyTwo)
            f.get<QRadioButton>("rbEl32F")->click();
        f.setText(qPrintable(box), value);
        const bool single = button.endsWith(QLatin1String("One"));
        const char *tx = single ? "edEvTx" : "edEvTx2";
        const char *rx = single ? "edEvRx" : "edEvRx2";
        f.setText(tx, "sent before");
        f.setText(rx, "answer before");
        QVERIFY(f.click(qPrintable(button)));
        const QString status = f.window->statusText();
        // QVERIFY2 prints the status on failure, so a wrong caption is visible.
        QVERIFY2(status.startsWith(caption) && status.contains(QStringLiteral("\"%1\"").arg(value)), qPrintable(status));
        // A refused value stops before the link: nothing on the console, no open link, a beep at
        // frequency 300, and both boxes as they were.
        QVERIFY(f.text("edCmdTX").isEmpty());
        QVERIFY(!f.window->linkOpen());
        QCOMPARE(f.window->beeper().lastFrequency(), 300);
        QCOMPARE(f.text(tx), QStringLiteral("sent before"));
        QCOMPARE(f.text(rx), QStringLiteral("answer before"));
    }
};

QTEST_MAIN(TestElevator)
#include "test_elevator.moc"
