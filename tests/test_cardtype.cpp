// The card-type group: the exclusion rules between high-frequency card families (by click and
// by reply), the hidden test boxes, and the settings against the simulated reader.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include "cardtypegroup.h"
#include "widgets.h"
#include "windowfixture.h"

using namespace q3l;

namespace {

// The high-frequency boxes in bit order.
const QStringList kHfBoxes = { "chkHF14443A", "chkHF14443A7B", "chkM1Block", "chkHFCPU", "chkHF14443B", "chkHFGUID", "chkHFCEPAS" };

// The ticked high-frequency boxes as a bit mask.
int tickedBoxes(const WindowFixture &f)
{
    // Bit i of the mask stands for kHfBoxes[i], so the order of that list fixes every expected
    // value in this file. For example, a fresh window with chkHF14443A and chkHF14443A7B ticked
    // gives 0x01 | 0x02 = 0x03, and the seven boxes give masks from 0x00 to 0x7F.
    int mask = 0;
    for (int bit = 0; bit < kHfBoxes.size(); ++bit) {
        if (f.get<QCheckBox>(qPrintable(kHfBoxes[bit]))->isChecked())
            mask |= 1 << bit;
    }
    return mask;
}

// Makes the simulated reader hold this card-type block (through the command console).
bool storeBlock(const WindowFixture &f, const QString &block)
{
    // Command 0x0203 with eight data bytes is the frame btnSetMICType sends (see
    // setThenReadBackInAFreshWindow). Typing the block into the console stores it in the reader as
    // given, without the window's exclusion rules, so a later btnGetMICType reads back exactly
    // this block.
    f.setText("edCommandSend", "0203");
    f.setText("edCommandSendData", block);
    // Both must hold: the click must succeed and the reader must accept the command. A refused
    // store would otherwise let the read that follows check stale data.
    return f.click("btnSendCommand") && f.window->statusText() == QLatin1String("Command ok.");
}

} // namespace

class TestCardType : public QObject
{
    Q_OBJECT
private slots:
    // Each row lists the boxes clicked in order and the mask expected afterwards, starting from
    // the 0x03 of a fresh window. The pairs that exclude each other are 14443B and CEPAS, CHINA
    // GUID and CEPAS, 14443B and CHINA GUID, and CPU(SID) and 14443A-UID(4 Byte). So at most one
    // of 14443B, CHINA GUID and CEPAS stays ticked.
    void rulesOnClicks_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("ticked");
        // Start: "14443A-UID(4 Byte)" and "14443A-UID(7 Byte)" ticked.
        QTest::newRow("CEPAS over 14443B, then CHINA GUID over CEPAS")
            << QStringList { "chkHF14443B", "chkHFCEPAS", "chkHFGUID" } << (0x01 | 0x02 | 0x20);
        QTest::newRow("14443B over CHINA GUID") << QStringList { "chkHFGUID", "chkHF14443B" } << (0x03 | 0x10);
        QTest::newRow("CPU(SID) clears 14443A-UID(4 Byte)") << QStringList { "chkHFCPU" } << (0x02 | 0x08);
        QTest::newRow("14443A-UID(4 Byte) clears CPU(SID)") << QStringList { "chkHFCPU", "chkHF14443A" } << (0x01 | 0x02);
        QTest::newRow("M1 Block runs the CPU rule") << QStringList { "chkHFCPU", "chkHF14443A", "chkM1Block" } << (0x01 | 0x02 | 0x04);
        // Trace: CEPAS ticks to 0x43 and unticks back to 0x03. The click on the ticked 7 Byte box
        // then only clears that box, which leaves 0x01.
        QTest::newRow("unticking takes nothing else away") << QStringList { "chkHFCEPAS", "chkHFCEPAS", "chkHF14443A7B" } << 0x01;
        // Trace: M1 Block gives 0x07, CPU(SID) clears the 4 Byte bit for 0x0E, and CEPAS adds
        // 0x40, which makes 0x4E.
        QTest::newRow("7 Byte and M1 Block stay with CPU(SID)")
            << QStringList { "chkM1Block", "chkHFCPU", "chkHFCEPAS" } << (0x02 | 0x04 | 0x08 | 0x40);
    }
    void rulesOnClicks()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, ticked);
        WindowFixture f;
        f.open();
        // Checks the starting state, so a changed default fails here instead of showing up as a
        // wrong rule.
        QCOMPARE(tickedBoxes(f), 0x03);
        for (const QString &box : clicks)
            f.get<QCheckBox>(qPrintable(box))->click();
        QCOMPARE(tickedBoxes(f), ticked);
    }

    void rulesOnProgramChanges()
    {
        // Setting a box from the program runs its rule as a click does.
        WindowFixture f;
        f.open();
        f.check("chkHFGUID", true);
        f.check("chkHFCEPAS", true);
        f.check("chkHFCPU", true);
        // Trace: CHINA GUID gives 0x23, CEPAS drops it for 0x43, and CPU(SID) drops the 4 Byte bit
        // for 0x4A.
        QCOMPARE(tickedBoxes(f), 0x02 | 0x08 | 0x40);
    }

    void rulesOnReplies_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("ticked");
        // Bits are applied from bit 0 on; of an excluded pair the one set last stays.
        QTest::newRow("0x39: CPU(SID) and CHINA GUID") << "39000101000A0000" << (0x08 | 0x20);
        QTest::newRow("0x50: CEPAS over 14443B") << "50000101000A0000" << 0x40;
        // Trace: every bit is applied in turn. CPU(SID) drops 4 Byte, CHINA GUID drops 14443B, and
        // CEPAS drops CHINA GUID, which leaves 0x4E.
        QTest::newRow("0x7F") << "7F000101000A0000" << (0x02 | 0x04 | 0x08 | 0x40);
        QTest::newRow("0x00: none") << "00000101000A0000" << 0x00;
        QTest::newRow("0x15: 4 Byte, M1 Block, 14443B") << "15000101000A0000" << 0x15;
    }
    void rulesOnReplies()
    {
        QFETCH(QString, block);
        QFETCH(int, ticked);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // The result is 0x0A, which matches no expected mask in the rows. A reply that left the
        // boxes alone would therefore fail the last comparison.
        f.check("chkHFCPU", true); // a state to move away from
        QVERIFY(storeBlock(f, block));
        QVERIFY(f.click("btnGetMICType"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(tickedBoxes(f), ticked);
    }

    // Going by these rows and the set frame below, block byte 2 carries the LF list index in its
    // low nibble, 0x20 for LF power and 0x40 for 13.56 MHz power. Byte 3 is the UHF index and
    // bytes 4 and 5 are the same-card time, high byte first. For example, 0x65 gives LF 5 with
    // both powers, and 0x012C gives 300.
    void replyFillsListsAndTestBoxes_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("lf");
        QTest::addColumn<int>("uhf");
        QTest::addColumn<bool>("lfPower");
        QTest::addColumn<bool>("hfPower");
        QTest::addColumn<QString>("sameCard");
        QTest::addColumn<QString>("note"); // what the status adds to "Command ok." ("" none)
        QTest::newRow("byte 9 = 0x65") << "03006502012C0000" << 5 << 2 << true << true << "300"
                                       << "";
        // 0xFFFF reads as 65535, so the two same-card bytes are taken as an unsigned 16-bit value.
        QTest::newRow("wide same-card time") << "03000000FFFF0000" << 0 << 0 << false << false << "65535"
                                             << "";
        // Values the lists lack leave them as they were (EM/TEMIC, EPC), and the status says so.
        QTest::newRow("LF 9, UHF 3") << "03000903000A0000" << 1 << 1 << false << false << "10"
                                     << " The reader reports values its lists do not have (125K = 9, UHF = 3)";
    }
    void replyFillsListsAndTestBoxes()
    {
        QFETCH(QString, block);
        QFETCH(QString, note);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        QVERIFY(storeBlock(f, block));
        QVERIFY(f.click("btnGetMICType"));
        // startsWith lets the status go on after the note. The message is passed so that a failure
        // shows the actual status.
        QVERIFY2(f.window->statusText().startsWith(QStringLiteral("Command ok.") + note), qPrintable(f.window->statusText()));
        QTEST(f.get<QComboBox>("cmbLFType")->currentIndex(), "lf");
        QTEST(f.get<QComboBox>("cmbUHFType")->currentIndex(), "uhf");
        QTEST(f.get<QCheckBox>("chkLFPower")->isChecked(), "lfPower");
        QTEST(f.get<QCheckBox>("chk13MPower")->isChecked(), "hfPower");
        QTEST(f.text("edSameCard"), "sameCard");
        // The test boxes stay hidden; their values are kept all the same.
        QVERIFY(!isShown(f.get("chkLFPower")));
    }

    // The fault applies only to command 0x0203, which both buttons send. Neither the read nor the
    // write may touch the boxes or the same-card field when the reply is wrong.
    void wrongReplyCountChangesNothing()
    {
        SimProcess sim;
        QVERIFY(sim.start({ "--fault", "ack,cmd=0x0203" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.check("chkHFCEPAS", true);
        f.setText("edSameCard", "25");
        for (const char *button : { "btnGetMICType", "btnSetMICType" }) {
            QVERIFY(f.click(button));
            QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
            // 0x43 is the fresh 0x03 plus CEPAS, which excludes neither 4 Byte nor 7 Byte.
            QCOMPARE(tickedBoxes(f), 0x43);
            QCOMPARE(f.text("edSameCard"), QStringLiteral("25"));
        }
    }

    void fourthFrameClickShowsTheTestBoxes()
    {
        WindowFixture f;
        f.open();
        // The group has to be on the visible tab and the window exposed before mouse clicks can
        // land on it at real coordinates.
        f.window->findChild<QTabWidget *>(QStringLiteral("pcMain"))->setCurrentWidget(f.get("tsReader"));
        auto *group = f.get<CardTypeGroup>("gbCardType");
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The point sits two pixels inside the bottom-left corner. The check on the next line
        // proves no child widget covers it, so the click reaches the group itself.
        const QPoint frame(2, group->height() - 2); // the frame's own area, below every control
        QVERIFY(group->childAt(frame) == nullptr);

        // Clicks on the group's controls or on its tab pages do not count.
        QWidget *page = f.get("tsCardTypeM1");
        // Clicks on a page inside the group or on one of its labels must leave the frame-click
        // count at 0.
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() - 2, page->height() - 2));
        QTest::mouseClick(f.get("lblSameCardUnit"), Qt::LeftButton);
        QCOMPARE(group->frameClicks(), 0);

        for (int click = 1; click <= 3; ++click) {
            QTest::mouseClick(group, Qt::LeftButton, {}, frame);
            QCOMPARE(group->frameClicks(), click);
            QVERIFY(!isShown(f.get("chkLFPower")));
            QVERIFY(!isShown(f.get("chk13MPower")));
        }
        // The fourth frame click shows both test boxes.
        QTest::mouseClick(group, Qt::LeftButton, {}, frame);
        QVERIFY(isShown(f.get("chkLFPower")));
        QVERIFY(isShown(f.get("chk13MPower")));
        // A fifth click leaves them shown, so the count does not toggle them back.
        QTest::mouseClick(group, Qt::LeftButton, {}, frame);
        QVERIFY(isShown(f.get("chkLFPower")));
    }

    void setThenReadBackInAFreshWindow_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    // Runs once over TCP and once over the pseudo-terminal. The second window starts from its own
    // defaults, so every value it shows must come from the reader.
    void setThenReadBackInAFreshWindow()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);
        f.check("chkHF14443A7B", false);
        f.check("chkM1Block", true);
        f.check("chkHFCEPAS", true);
        f.get<QComboBox>("cmbLFType")->setCurrentIndex(4);
        f.get<QComboBox>("cmbUHFType")->setCurrentIndex(0);
        f.check("chkLFPower", true);
        f.setText("edSameCard", "25");
        QVERIFY(f.click("btnSetMICType"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The boxes end at 0x45: 0x03 without 7 Byte, plus M1 Block and CEPAS. Byte 9 of the frame
        // is 0x24, that is LF index 4 with LF power, followed by UHF 0 and 0x0019 = 25. The third
        // byte counts what follows it: 80 00 02 03 plus eight data bytes gives 0x0C.
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 02 03 45 00 24 00 00 19 00 00 "));

        WindowFixture g;
        g.open();
        g.useSim(sim, tcp);
        QVERIFY(g.click("btnGetMICType"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        // The read sends no data, so its length byte is 0x04.
        QCOMPARE(g.text("edCmdTX"), QStringLiteral("05 00 04 80 00 02 03 "));
        QCOMPARE(tickedBoxes(g), 0x45);
        QCOMPARE(g.get<QComboBox>("cmbLFType")->currentText(), QStringLiteral("FDX-B"));
        QCOMPARE(g.get<QComboBox>("cmbUHFType")->currentText(), QStringLiteral("OFF"));
        QVERIFY(g.get<QCheckBox>("chkLFPower")->isChecked());
        QVERIFY(!g.get<QCheckBox>("chk13MPower")->isChecked());
        QCOMPARE(g.text("edSameCard"), QStringLiteral("25"));
    }
};

QTEST_MAIN(TestCardType)
#include "test_cardtype.moc"
