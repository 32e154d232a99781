/*
 * Builds the card page: a tab widget holding the Mifare ID-sector and block read/write groups, the
 * CPU key and SID#2 groups, a caller-supplied NTAG page and two pages of plain buttons for APDU
 * and Desfire. The group builders take a name suffix so the same group can be built a second time
 * elsewhere; mirror() then pairs every named control of such a copy with its original through
 * two-way signal links and records the pairs in m_copies, which retranslate(),
 * setShownWithCopies() and setMaskedWithCopies() walk. Each button handler is a coroutine that
 * reads the typed fields through a FieldReader, stops if any field was refused, and otherwise
 * awaits runCommand with an encoded payload and a reply check that writes the decoded values into
 * the original controls, from where the links carry them to the copies. Key edits and their copies
 * are registered in m_keyEditOf so that the event filter can map a mouse press on any of them back
 * to the original and unmask it, while each "Get" masks its keys again.
 */
#include "m1page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "commandhost.h"
#include "cpukeys.h"
#include "mifare.h"

namespace q3l {

namespace {

// Text ids of the captions the handlers name in their messages.
enum CaptionId {
    // Each value is passed to the host's Text() lookup; fieldName() pairs a field caption id with
    // the id of its group's caption.
    TextAuthentFail = 304,
    TextIdSectorGroup = 658,
    TextErrMsg = 664,
    TextAutoKey = 667,
    TextKey = 682,
    TextBlockGroup = 697,
    TextWriteBlockData = 706,
    TextCpuGroup = 715,
    TextAppKey = 718,
    TextSidKey = 721,
    TextKeyNo = 724,
    TextAppId = 727,
    TextFileNo = 730,
    TextSid2Group = 733,
    TextDowntime = 736,
    TextMode = 739,
};

// The tool's own messages of these pages.
enum CardMessageId {
    TextExpectDateTime = 1400, // a real date and time, year/month/day hour:minute
    TextTrailerRefused = 1403, // block 3 of sector %1 is its trailer ...
};

// A centred sky-blue panel with black text, used for the scroll-bar positions and for the UID of
// the last block reply.
QLabel *makeValuePanel(QWidget *parent, const QString &name, const QString &text)
{
    QLabel *panel = makePanel(parent, name, kSkyBlue, Qt::black);
    panel->setText(text);
    panel->setAlignment(Qt::AlignCenter);
    return panel;
}

// The index must name one of the items or be -1; the builders pass 1 for "LED" in the error list
// and 0 elsewhere.
QComboBox *makeList(QWidget *parent, const QString &name, const QStringList &items, int index)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setCurrentIndex(index);
    return list;
}

QRadioButton *makeRadio(QWidget *parent, const QString &name, const QString &text, bool checked)
{
    auto *radio = new QRadioButton(text, parent);
    radio->setObjectName(name);
    radio->setChecked(checked);
    return radio;
}

// Hex text of a fixed length, upper case as typed.
QLineEdit *makeHexEdit(QWidget *parent, const QString &name, const QString &text, int maxChars)
{
    // maxChars is both the edit's length and the limit handed to limitTyping.
    QLineEdit *edit = makeEdit(parent, name, text, maxChars);
    limitTyping(edit, maxChars, true);
    return edit;
}

// Two bytes 0x1a 0xff give "1AFF"; an empty array gives an empty string.
QString blockText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

quint16 word(const QByteArray &bytes)
{
    // Big-endian: the bytes 0x22 0x07 give 0x2207. Any size other than two, including an empty
    // array, gives 0.
    return bytes.size() == 2 ? static_cast<quint16>((static_cast<std::uint8_t>(bytes[0]) << 8) | static_cast<std::uint8_t>(bytes[1])) : 0;
}

// Two-way mirrors. Each side sets the other only when they differ, so a change travels once.
void mirrorEdit(QLineEdit *a, QLineEdit *b)
{
    // setText emits textChanged again, which reaches the reverse connection; the inequality test
    // ends the round trip there. Typing "A" into a sets b to "A", b's signal finds a already
    // holding "A" and stops. Each connection uses its target as context, so it ends when that
    // widget is destroyed.
    QObject::connect(a, &QLineEdit::textChanged, b, [b](const QString &text) {
        if (b->text() != text)
            b->setText(text);
    });
    QObject::connect(b, &QLineEdit::textChanged, a, [a](const QString &text) {
        if (a->text() != text)
            a->setText(text);
    });
}

void mirrorScrollBar(QScrollBar *a, QScrollBar *b)
{
    // The same guard as for the edits: the second valueChanged finds the first bar already at that
    // value.
    QObject::connect(a, &QScrollBar::valueChanged, b, [b](int value) {
        if (b->value() != value)
            b->setValue(value);
    });
    QObject::connect(b, &QScrollBar::valueChanged, a, [a](int value) {
        if (a->value() != value)
            a->setValue(value);
    });
}

void mirrorList(QComboBox *a, QComboBox *b)
{
    // An index of -1 is mirrored too, so clearing a selection on one side clears it on the other.
    QObject::connect(a, &QComboBox::currentIndexChanged, b, [b](int index) {
        if (b->currentIndex() != index)
            b->setCurrentIndex(index);
    });
    QObject::connect(b, &QComboBox::currentIndexChanged, a, [a](int index) {
        if (a->currentIndex() != index)
            a->setCurrentIndex(index);
    });
}

void mirrorCheck(QAbstractButton *a, QAbstractButton *b)
{
    // A radio button is cleared by its partner being set, so only the setting travels.
    const bool radio = qobject_cast<QRadioButton *>(a) != nullptr;
    // For a radio pair only a check is passed on; the other radio in the copy is then unchecked by
    // its own partner's link being set, as the existing comment says, so no direct uncheck is
    // sent. Checkboxes pass both states.
    QObject::connect(a, &QAbstractButton::toggled, b, [b, radio](bool on) {
        if (b->isChecked() != on && (on || !radio))
            b->setChecked(on);
    });
    QObject::connect(b, &QAbstractButton::toggled, a, [a, radio](bool on) {
        if (a->isChecked() != on && (on || !radio))
            a->setChecked(on);
    });
}

} // namespace

// Originals are built with an empty suffix; only copies made later through the make...Copy methods
// carry a suffix. addTab reparents ntagPage into the tab widget.
M1Page::M1Page(CommandHost &host, QWidget *ntagPage, QWidget *parent)
    : Page(QStringLiteral("tsM1"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    auto *pcM1 = new QTabWidget(content());
    pcM1->setObjectName(QStringLiteral("pcM1"));

    // The Mifare tab sets the ID-sector and block groups side by side, each taking an equal share
    // of the width and aligned to the top.
    auto *tsM1Auto = new QWidget;
    tsM1Auto->setObjectName(QStringLiteral("tsM1Auto"));
    auto *mifare = new QHBoxLayout(tsM1Auto);
    m_id = buildIdSector(tsM1Auto, QString());
    m_rw = buildBlock(tsM1Auto, QString(), false);
    mifare->addWidget(m_id.group, 1, Qt::AlignTop);
    mifare->addWidget(m_rw.group, 1, Qt::AlignTop);
    pcM1->addTab(tsM1Auto, QStringLiteral("Mifare"));

    // The CPU tab does the same for the key/SID group and the SID#2 group; buildSid2 must run
    // first, since it sets gbCPUSID2.
    auto *tsCPU = new QWidget;
    tsCPU->setObjectName(QStringLiteral("tsCPU"));
    auto *cpu = new QHBoxLayout(tsCPU);
    m_cpu = buildCpuKey(tsCPU, QString());
    buildSid2(tsCPU);
    cpu->addWidget(m_cpu.group, 1, Qt::AlignTop);
    cpu->addWidget(gbCPUSID2, 1, Qt::AlignTop);
    pcM1->addTab(tsCPU, QStringLiteral("CPU Card"));

    pcM1->addTab(ntagPage, QStringLiteral("NFC/NTAG/UltraLight"));

    auto *tsAPDU = new QWidget;
    tsAPDU->setObjectName(QStringLiteral("tsAPDU"));
    auto *tsDesfire = new QWidget;
    tsDesfire->setObjectName(QStringLiteral("tsDesfire"));
    buildHiddenPages(tsAPDU, tsDesfire);
    pcM1->addTab(tsAPDU, QStringLiteral("APDU"));
    pcM1->addTab(tsDesfire, QStringLiteral("Desfire"));
    layout->addWidget(pcM1);
}

// The bar is named "sb"+name+suffix and its panel "pn"+name+suffix, both children of parent;
// buildIdSector and buildBlock find the panel again by that name. The range is 0 to max and the
// panel starts at the initial value.
QScrollBar *M1Page::makeScrollBar(QWidget *parent, const QString &name, const QString &suffix, int max, int largeStep, int value)
{
    auto *bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QStringLiteral("sb") + name + suffix);
    bar->setRange(0, max);
    bar->setPageStep(largeStep);
    bar->setValue(value);
    bar->setMinimumWidth(120);
    QLabel *panel = makeValuePanel(parent, QStringLiteral("pn") + name + suffix, QString::number(value));
    // The panel is wide enough for three digits plus a margin, which covers every range used here,
    // the largest maximum being 39.
    panel->setFixedWidth(panel->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);
    // sbM1IDSectorChange and its kind: the position, in decimal, in the panel.
    connect(bar, &QScrollBar::valueChanged, panel, [panel](int position) { panel->setText(QString::number(position)); });
    return bar;
}

// The initial text is the stored setting, or the built-in fallback when none is stored; the edit
// holds two hex digits per key byte, so a 6-byte key allows 12 characters.
QLineEdit *M1Page::makeKeyEdit(QWidget *parent, const QString &name, BuiltInKey key)
{
    const BuiltInKeyRow &row = builtInKey(key);
    const QString text = m_host.storedSetting(builtInKeySetting(key), builtInKeyFallback(key));
    QLineEdit *edit = makeHexEdit(parent, name, text, 2 * row.bytes);
    // The page filters the edit's events so eventFilter sees mouse presses; the edit is registered
    // as its own original, and mirror() later maps copies to it.
    edit->installEventFilter(this);
    m_keyEditOf.insert(edit, edit);
    return edit;
}

M1Page::IdSectorControls M1Page::buildIdSector(QWidget *parent, const QString &suffix)
{
    // Every control name gets the suffix, so mirror() can find a copy's control by the original's
    // name plus suffix.
    auto name = [&suffix](const char *base) { return QString::fromLatin1(base) + suffix; };
    IdSectorControls c;
    c.group = makeGroup(parent, name("gbM1IDSector"), QStringLiteral("ID auto sector/block/byte"));
    QGroupBox *g = c.group;
    auto *grid = new QGridLayout(g);

    c.chkM1Enabled = makeCheck(g, name("chkM1Enabled"), QStringLiteral("Enabled"));
    c.rbM1IDKeyA = makeRadio(g, name("rbM1IDKeyA"), QStringLiteral("KEY A"), true);
    c.rbM1IDKeyB = makeRadio(g, name("rbM1IDKeyB"), QStringLiteral("KEY B"), false);
    // Ranges: sector 0 to 39, block 0 to 15, start 0 to 11, byte 0 to 16 starting at 4.
    c.sbM1IDSector = makeScrollBar(g, QStringLiteral("M1IDSector"), suffix, 39, 10, 0);
    c.sbM1IDBlock = makeScrollBar(g, QStringLiteral("M1IDBlock"), suffix, 15, 2, 0);
    c.sbM1IDStart = makeScrollBar(g, QStringLiteral("M1IDStart"), suffix, 11, 5, 0);
    c.sbM1IDByte = makeScrollBar(g, QStringLiteral("M1IDByte"), suffix, 16, 5, 4);
    c.chkM1Inv = makeCheck(g, name("chkM1Inv"), QStringLiteral("ID Reverse"));
    // Starts at index 1, "LED".
    c.cmbM1IDKeyErr = makeList(
        g, name("cmbM1IDKeyErr"), { QStringLiteral("None"), QStringLiteral("LED"), QStringLiteral("BEEP"), QStringLiteral("BEEP+LED") }, 1);
    c.edM1Key = makeKeyEdit(g, name("edM1Key"), BuiltInKey::M1Key);
    auto *btnSet = makeButton(g, name("btnM1IDSector"), QStringLiteral("Set"));
    auto *btnGet = makeButton(g, name("btnGetM1IDSector"), QStringLiteral("Get"));

    auto *keys = new QHBoxLayout;
    keys->addWidget(c.chkM1Enabled);
    keys->addWidget(c.rbM1IDKeyA);
    keys->addWidget(c.rbM1IDKeyB);
    keys->addStretch(1);
    grid->addLayout(keys, 0, 0, 1, 3);
    int row = 1;
    // Each row pairs a label, a bar and the bar's panel. The panel name is rebuilt from the bar's:
    // "sbM1IDSector"+suffix loses its first two characters and gains "pn", giving
    // "pnM1IDSector"+suffix as makeScrollBar named it.
    for (const auto &[label, text, bar] :
        { std::tuple { "lblM1IDSector", "Sector:", c.sbM1IDSector }, std::tuple { "lblM1IDBlock", "Block:", c.sbM1IDBlock },
            std::tuple { "lblM1IDStart", "Start:", c.sbM1IDStart }, std::tuple { "lblM1IDByte", "Byte:", c.sbM1IDByte } }) {
        grid->addWidget(makeLabel(g, name(label), QString::fromLatin1(text)), row, 0);
        grid->addWidget(bar, row, 1);
        grid->addWidget(g->findChild<QLabel *>(QStringLiteral("pn") + bar->objectName().mid(2)), row, 2);
        ++row;
    }
    auto *err = new QHBoxLayout;
    err->addWidget(c.chkM1Inv);
    err->addStretch(1);
    err->addWidget(makeLabel(g, name("lblM1IDErr"), QStringLiteral("Err Msg:")));
    err->addWidget(c.cmbM1IDKeyErr);
    // row++ places the error row first and then moves on, so the key and the buttons take the next
    // rows.
    grid->addLayout(err, row++, 0, 1, 3);
    grid->addWidget(makeLabel(g, name("lblM1E2Key"), QStringLiteral("Auto KEY:")), row, 0);
    grid->addWidget(c.edM1Key, row++, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnGet);
    grid->addLayout(buttons, row, 0, 1, 3);

    connect(btnSet, &QPushButton::clicked, this, [this] { btnM1IDSectorClick(); });
    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetM1IDSectorClick(); });
    return c;
}

// With keysOnly the group stops after the key row; the write and read edits, the UID panel and
// both buttons stay unset in the returned controls. makeBlockKeyCopy builds it that way, and
// mirror() skips originals that have no match in such a copy.
M1Page::BlockControls M1Page::buildBlock(QWidget *parent, const QString &suffix, bool keysOnly)
{
    auto name = [&suffix](const char *base) { return QString::fromLatin1(base) + suffix; };
    BlockControls c;
    c.group = makeGroup(parent, name("gbM1RW"), QStringLiteral("Block Read Write Test"));
    QGroupBox *g = c.group;
    auto *grid = new QGridLayout(g);

    c.rbM1RWKeyA = makeRadio(g, name("rbM1RWKeyA"), QStringLiteral("KEY A"), true);
    c.rbM1RWKeyB = makeRadio(g, name("rbM1RWKeyB"), QStringLiteral("KEY B"), false);
    // Sector 0 to 39 starting at 1; block 0 to 3.
    c.sbM1Sector = makeScrollBar(g, QStringLiteral("M1Sector"), suffix, 39, 10, 1);
    c.sbM1Block = makeScrollBar(g, QStringLiteral("M1Block"), suffix, 3, 2, 0);
    c.chkEEPROM = makeCheck(g, name("chkEEPROM"), QStringLiteral("Auto KEY"));
    c.lblM1RWKey = makeLabel(g, name("lblM1RWKey"), QStringLiteral("KEY:"));
    c.edM1RWKey = makeKeyEdit(g, name("edM1RWKey"), BuiltInKey::M1RWKey);

    auto *keys = new QHBoxLayout;
    keys->addWidget(c.rbM1RWKeyA);
    keys->addWidget(c.rbM1RWKeyB);
    keys->addStretch(1);
    grid->addLayout(keys, 0, 0, 1, 3);
    grid->addWidget(makeLabel(g, name("lblM1Sector"), QStringLiteral("Sector:")), 1, 0);
    grid->addWidget(c.sbM1Sector, 1, 1);
    grid->addWidget(g->findChild<QLabel *>(name("pnM1Sector")), 1, 2);
    grid->addWidget(makeLabel(g, name("lblM1Block"), QStringLiteral("Block:")), 2, 0);
    grid->addWidget(c.sbM1Block, 2, 1);
    grid->addWidget(g->findChild<QLabel *>(name("pnM1Block")), 2, 2);
    auto *key = new QHBoxLayout;
    key->addWidget(c.chkEEPROM);
    key->addStretch(1);
    key->addWidget(c.lblM1RWKey);
    key->addWidget(c.edM1RWKey);
    grid->addLayout(key, 3, 0, 1, 3);
    // This connection is made in every build, copies included. Since it was made before mirror()
    // links the copy, a toggle on a copy first runs chkEEPROMClick with the original still
    // unchanged; the link then sets the original, whose own connection runs chkEEPROMClick again
    // with the new state.
    connect(c.chkEEPROM, &QCheckBox::toggled, this, [this] { chkEEPROMClick(); });
    if (keysOnly)
        return c;

    // 32 'F' digits fill the 16 bytes of a block, the length the write handler asks for.
    c.edM1Write = makeHexEdit(g, name("edM1Write"), QString(32, QLatin1Char('F')), 32);
    c.edM1Read = makeReadOnlyEdit(g, name("edM1Read"));
    // Placeholder shown until a block reply brings a UID.
    c.pnM1Uid = makeValuePanel(g, name("pnM1Uid"), QStringLiteral("----------------"));
    auto *btnRead = makeButton(g, name("btnM1Read"), QStringLiteral("Read Block"));
    auto *btnWrite = makeButton(g, name("btnM1Write"), QStringLiteral("Write Block"));
    grid->addWidget(makeLabel(g, name("lblM1Write"), QStringLiteral("Write Block Data:")), 4, 0, 1, 3);
    grid->addWidget(c.edM1Write, 5, 0, 1, 3);
    grid->addWidget(makeLabel(g, name("lblM1Read"), QStringLiteral("Read Block Data:")), 6, 0, 1, 3);
    grid->addWidget(c.edM1Read, 7, 0, 1, 3);
    grid->addWidget(c.pnM1Uid, 8, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnRead);
    buttons->addWidget(btnWrite);
    grid->addLayout(buttons, 9, 0, 1, 3);
    connect(btnRead, &QPushButton::clicked, this, [this] { btnM1ReadClick(); });
    connect(btnWrite, &QPushButton::clicked, this, [this] { btnM1WriteClick(); });
    return c;
}

// Built once on the CPU tab and again for each copy, like the ID-sector group.
M1Page::CpuKeyControls M1Page::buildCpuKey(QWidget *parent, const QString &suffix)
{
    auto name = [&suffix](const char *base) { return QString::fromLatin1(base) + suffix; };
    CpuKeyControls c;
    c.group = makeGroup(parent, name("gbCPUAppKey"), QStringLiteral("CPU Card KEY/SID"));
    QGroupBox *g = c.group;
    auto *grid = new QGridLayout(g);

    c.edCpuKey = makeKeyEdit(g, name("edCpuKey"), BuiltInKey::CpuKey);
    c.edSIDKey = makeKeyEdit(g, name("edSIDKey"), BuiltInKey::SIDKey);
    // Four hex digits are two bytes, the size word() accepts; "2207" becomes 0x2207.
    c.edCpuAppId = makeHexEdit(g, name("edCpuAppId"), QStringLiteral("2207"), 4);
    c.edCpuFileId = makeHexEdit(g, name("edCpuFileId"), QStringLiteral("5001"), 4);
    // The list shows key numbers 1 to 8 at indexes 0 to 7; Set adds 1 to the index and Get
    // subtracts 1.
    QStringList numbers;
    for (int n = 1; n <= 8; ++n)
        numbers << QString::number(n);
    c.cmbCpuKeyNo = makeList(g, name("cmbCpuKeyNo"), numbers, 0);
    auto *btnSet = makeButton(g, name("btnCpuKeySet"), QStringLiteral("Set"));
    auto *btnGet = makeButton(g, name("btnCpuKeyGet"), QStringLiteral("Get"));

    grid->addWidget(makeLabel(g, name("lblCpuAppKey"), QStringLiteral("APP KEY:")), 0, 0);
    grid->addWidget(c.edCpuKey, 0, 1, 1, 3);
    grid->addWidget(makeLabel(g, name("lblCpuSidKey"), QStringLiteral("SID KEY:")), 1, 0);
    grid->addWidget(c.edSIDKey, 1, 1, 1, 3);
    grid->addWidget(makeLabel(g, name("lblCpuAppId"), QStringLiteral("APP ID:")), 2, 0);
    grid->addWidget(c.edCpuAppId, 2, 1);
    grid->addWidget(makeLabel(g, name("lblCpuFileNo"), QStringLiteral("FILE NO:")), 2, 2);
    grid->addWidget(c.edCpuFileId, 2, 3);
    grid->addWidget(makeLabel(g, name("lblCpuKeyNo"), QStringLiteral("KEY NO:")), 3, 0);
    grid->addWidget(c.cmbCpuKeyNo, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnGet);
    grid->addLayout(buttons, 4, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    connect(btnSet, &QPushButton::clicked, this, [this] { btnCpuKeySetClick(); });
    connect(btnGet, &QPushButton::clicked, this, [this] { btnCpuKeyGetClick(); });
    return c;
}

// Takes no suffix and returns nothing: this group is built once and its controls are stored
// straight into members, so it has no copies.
void M1Page::buildSid2(QWidget *parent)
{
    gbCPUSID2 = makeGroup(parent, QStringLiteral("gbCPUSID2"), QStringLiteral("SID KEY#2 Expiration date"));
    QGroupBox *g = gbCPUSID2;
    auto *grid = new QGridLayout(g);
    edSID2Key = makeKeyEdit(g, QStringLiteral("edSID2Key"), BuiltInKey::SID2Key);
    // Free text of up to 16 characters; it is only checked when Set parses it with
    // parseSid2Expiry.
    edSID2End = makeEdit(g, QStringLiteral("edSID2End"), QStringLiteral("2022/7/1 08:00"), 16);
    cmbSID2Mode = makeList(g, QStringLiteral("cmbSID2Mode"),
        { QStringLiteral("Expiration date"), QStringLiteral("CPU Auto change SID"), QStringLiteral("M1 Auto change SID") }, 0);
    auto *btnSet = makeButton(g, QStringLiteral("btnSID2Set"), QStringLiteral("Set"));
    auto *btnGet = makeButton(g, QStringLiteral("btnSID2Get"), QStringLiteral("Get"));

    grid->addWidget(makeLabel(g, QStringLiteral("lblCpuSid2Key"), QStringLiteral("SID KEY:")), 0, 0);
    grid->addWidget(edSID2Key, 0, 1);
    grid->addWidget(makeLabel(g, QStringLiteral("lblCpuSid2KeyEnd"), QStringLiteral("Downtime:")), 1, 0);
    grid->addWidget(edSID2End, 1, 1);
    grid->addWidget(makeLabel(g, QStringLiteral("lblCpuSid2Mode"), QStringLiteral("Mode:")), 2, 0);
    grid->addWidget(cmbSID2Mode, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnGet);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(btnSet, &QPushButton::clicked, this, [this] { btnSID2SetClick(); });
    connect(btnGet, &QPushButton::clicked, this, [this] { btnSID2GetClick(); });
}

// These pages hold only buttons; each row of the tables gives a name, a caption and a member
// handler returning void, connected directly.
void M1Page::buildHiddenPages(QWidget *apdu, QWidget *desfire)
{
    using Handler = void (M1Page::*)();
    struct HiddenButton {
        const char *name;
        const char *caption;
        Handler handler;
    };
    const HiddenButton apduButtons[] = {
        { "btnISO14443A_UID", "ISO14443A UID", &M1Page::btnISO14443A_UIDClick },
        { "btnSendRATS", "RATS", &M1Page::btnSendRATSClick },
        { "btnSendPPS", "PPS", &M1Page::btnSendPPSClick },
        { "btnAPDU_Cmd1", "CMD1", &M1Page::btnAPDU_Cmd1Click },
        { "btnAPDU_Cmd2", "CMD2", &M1Page::btnAPDU_Cmd2Click },
        { "btnAPDU_Cmd3", "CMD3", &M1Page::btnAPDU_Cmd3Click },
        { "btnSendAPDU", "Send APDU", &M1Page::btnSendAPDUClick },
    };
    const HiddenButton desfireButtons[] = {
        { "btnReaderDesfireSelect", "Select", &M1Page::btnReaderDesfireSelectClick },
        { "btnReaderDesfireCmd1", "CMD1", &M1Page::btnReaderDesfireCmd1Click },
        { "btnReaderDesfireCmd2", "CMD2", &M1Page::btnReaderDesfireCmd2Click },
        { "btnReaderDesfireCmd3", "CMD3", &M1Page::btnReaderDesfireCmd3Click },
        { "btnDesSet", "Set", &M1Page::btnDesSetClick },
    };
    // Generic lambda, so it takes both arrays whatever their length.
    auto fill = [this](QWidget *page, const auto &buttons) {
        auto *layout = new QVBoxLayout(page);
        for (const HiddenButton &b : buttons) {
            QPushButton *button = makeButton(page, QString::fromLatin1(b.name), QString::fromLatin1(b.caption));
            connect(button, &QPushButton::clicked, this, b.handler);
            layout->addWidget(button, 0, Qt::AlignLeft);
        }
        layout->addStretch(1);
    };
    fill(apdu, apduButtons);
    fill(desfire, desfireButtons);
}

// The copy is laid out under parent and linked to the original group; its controls struct is not
// kept, since the copies are reached only through m_copies.
QGroupBox *M1Page::makeIdSectorCopy(QWidget *parent, const QString &suffix)
{
    const IdSectorControls copy = buildIdSector(parent, suffix);
    mirror(m_id.group, copy.group, suffix);
    return copy.group;
}

QGroupBox *M1Page::makeBlockKeyCopy(QWidget *parent, const QString &suffix)
{
    // Only the key part of the block group is copied, so no read or write can be started from the
    // copy.
    const BlockControls copy = buildBlock(parent, suffix, true);
    mirror(m_rw.group, copy.group, suffix);
    return copy.group;
}

QGroupBox *M1Page::makeCpuKeyCopy(QWidget *parent, const QString &suffix)
{
    const CpuKeyControls copy = buildCpuKey(parent, suffix);
    mirror(m_cpu.group, copy.group, suffix);
    return copy.group;
}

// Records the group pair first so retranslate() gives the copy the original's title, then walks
// every named descendant of the original. Unnamed widgets and names with no suffixed twin in the
// copy are skipped. For each pair the copy takes the original's explicit hidden state and current
// value before the links are made, so both start out equal.
void M1Page::mirror(QWidget *original, QWidget *copy, const QString &suffix)
{
    m_copies[original].append(copy);
    const QList<QWidget *> controls = original->findChildren<QWidget *>();
    for (QWidget *o : controls) {
        if (o->objectName().isEmpty())
            continue;
        QWidget *c = copy->findChild<QWidget *>(o->objectName() + suffix);
        if (!c)
            continue; // a copy may hold only some of the controls
        m_copies[o].append(c);
        // isHidden reflects only the widget's own hide flag, so a control inside a page that is
        // not on screen yet still counts as shown.
        c->setVisible(!o->isHidden());
        if (auto *edit = qobject_cast<QLineEdit *>(o)) {
            // The static casts rely on the copy coming from the same builder, so a control of the
            // same name has the same type.
            auto *copyEdit = static_cast<QLineEdit *>(c);
            copyEdit->setText(edit->text());
            setMasked(copyEdit, isMasked(edit));
            mirrorEdit(edit, copyEdit);
            // A copied key edit maps to its original, so a press on the copy unmasks the original
            // and all its copies.
            if (m_keyEditOf.contains(edit))
                m_keyEditOf.insert(copyEdit, edit);
        } else if (auto *bar = qobject_cast<QScrollBar *>(o)) {
            static_cast<QScrollBar *>(c)->setValue(bar->value());
            mirrorScrollBar(bar, static_cast<QScrollBar *>(c));
        } else if (auto *list = qobject_cast<QComboBox *>(o)) {
            static_cast<QComboBox *>(c)->setCurrentIndex(list->currentIndex());
            mirrorList(list, static_cast<QComboBox *>(c));
        } else if (auto *box = qobject_cast<QAbstractButton *>(o); box && box->isCheckable()) {
            static_cast<QAbstractButton *>(c)->setChecked(box->isChecked());
            mirrorCheck(box, static_cast<QAbstractButton *>(c));
        }
    }
}

// The original comes first; a widget without copies gives a list of itself alone.
QList<QWidget *> M1Page::withCopies(QWidget *original) const
{
    QList<QWidget *> all { original };
    all += m_copies.value(original);
    return all;
}

// Every entry for a key edit is a line edit, since mirror() pairs only controls of the same name
// built by the same builder.
void M1Page::setMaskedWithCopies(QLineEdit *edit, bool masked)
{
    for (QWidget *w : withCopies(edit))
        setMasked(qobject_cast<QLineEdit *>(w), masked);
}

void M1Page::setShownWithCopies(QWidget *widget, bool shown)
{
    for (QWidget *w : withCopies(widget))
        w->setVisible(shown);
}

// Goes through every recorded pair: group titles, button texts (checkboxes and radio buttons
// included) and texts of labels named "lbl...". The "lbl" test keeps out the value panels, whose
// text is a position or UID and not a caption.
void M1Page::retranslate()
{
    // The window has set the captions of the originals; the copies say the same.
    for (auto it = m_copies.cbegin(); it != m_copies.cend(); ++it) {
        QWidget *original = it.key();
        for (QWidget *copy : it.value()) {
            if (auto *group = qobject_cast<QGroupBox *>(original))
                static_cast<QGroupBox *>(copy)->setTitle(group->title());
            else if (auto *button = qobject_cast<QAbstractButton *>(original))
                static_cast<QAbstractButton *>(copy)->setText(button->text());
            else if (auto *label = qobject_cast<QLabel *>(original); label && original->objectName().startsWith(QLatin1String("lbl")))
                static_cast<QLabel *>(copy)->setText(label->text());
        }
    }
}

// m_keyEditOf.value gives a null pointer for any watched object that is not registered, so other
// presses fall through. The block key edit is registered but has no branch here, so a press on it
// unmasks nothing. The event is always passed on, so the edit still takes the click.
bool M1Page::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Only a click into a key edit (or its copy) shows that key again.
        if (QLineEdit *edit = m_keyEditOf.value(watched)) {
            if (edit == m_id.edM1Key)
                edM1KeyClick();
            else if (edit == m_cpu.edCpuKey)
                edCpuKeyClick();
            else if (edit == m_cpu.edSIDKey)
                edSIDKeyClick();
            else if (edit == edSID2Key)
                edSID2KeyClick();
        }
    }
    return Page::eventFilter(watched, event);
}

// Unmasks the original and every copy, so all views of the key agree.
void M1Page::edM1KeyClick()
{
    setMaskedWithCopies(m_id.edM1Key, false);
}

void M1Page::edCpuKeyClick()
{
    setMaskedWithCopies(m_cpu.edCpuKey, false);
}

void M1Page::edSIDKeyClick()
{
    setMaskedWithCopies(m_cpu.edSIDKey, false);
}

void M1Page::edSID2KeyClick()
{
    setMaskedWithCopies(edSID2Key, false);
}

// Called from the checkbox of the original and of each copy, and always reads the original, which
// the mirror keeps equal to them.
void M1Page::chkEEPROMClick()
{
    // "Auto KEY": the reader's own key is used, so the typed one is put out of sight.
    const bool typedKey = !m_rw.chkEEPROM->isChecked();
    setShownWithCopies(m_rw.lblM1RWKey, typedKey);
    setShownWithCopies(m_rw.edM1RWKey, typedKey);
}

// With a label caption "Key" and a group caption "Block Read Write Test" the result is "Key (Block
// Read Write Test)"; an empty label caption gives the group caption alone.
QString M1Page::fieldName(int labelText, int groupText) const
{
    const QString label = fieldCaption(m_host.Text(labelText));
    const QString group = fieldCaption(m_host.Text(groupText));
    if (label.isEmpty())
        return group;
    return QStringLiteral("%1 (%2)").arg(label, group);
}

// Writes only to the originals; the mirror links carry each value to the copies. Checking one
// radio clears its partner, since radio buttons sharing a parent are auto-exclusive.
void M1Page::showIdSector(const IdSectorSettings &stored)
{
    m_id.chkM1Enabled->setChecked(stored.enabled);
    (stored.keyB ? m_id.rbM1IDKeyB : m_id.rbM1IDKeyA)->setChecked(true);
    // A position outside a bar's range is clamped to it.
    m_id.sbM1IDSector->setValue(stored.sector);
    m_id.sbM1IDBlock->setValue(stored.block);
    m_id.sbM1IDStart->setValue(stored.start);
    m_id.sbM1IDByte->setValue(stored.bytes);
    m_id.chkM1Inv->setChecked(stored.reverse);
    // A signal the list lacks leaves it without a selection: "Set" then asks for one.
    if (!selectIfListed(m_id.cmbM1IDKeyErr, stored.keyErrorSignal))
        m_id.cmbM1IDKeyErr->setCurrentIndex(-1);
}

// All fields are read before refused() is checked once, so one refusal stops the command and
// nothing is sent. keyB is true whenever KEY A is not checked.
QCoro::Task<> M1Page::btnM1IDSectorClick()
{
    FieldReader in(m_host);
    IdSectorSettings s;
    s.enabled = m_id.chkM1Enabled->isChecked();
    s.keyB = !m_id.rbM1IDKeyA->isChecked();
    s.sector = m_id.sbM1IDSector->value();
    s.block = m_id.sbM1IDBlock->value();
    s.start = m_id.sbM1IDStart->value();
    s.bytes = m_id.sbM1IDByte->value();
    s.reverse = m_id.chkM1Inv->isChecked();
    s.keyErrorSignal = in.listIndex(m_id.cmbM1IDKeyErr, fieldName(TextErrMsg, TextIdSectorGroup));
    const QByteArray key = in.key(m_id.edM1Key->text(), fieldName(TextAutoKey, TextIdSectorGroup), kMifareKeyBytes);
    if (in.refused())
        co_return;
    // The reply is what the reader has stored (never the key); it is shown as a "Get" shows it.
    co_await runCommand(m_host, Command { kCmdIdSector, encodeIdSector(s, key), idSectorKeyBytes() },
        expectCount(kIdSectorReplyCount, [this](const Transaction &t) { showIdSector(*decodeIdSector(t.ReplyBuffer(), t.ReplyCount())); }));
}

// The key edit is masked before the request is sent; the empty payload asks the reader for its
// stored settings, which are then shown through showIdSector.
QCoro::Task<> M1Page::btnGetM1IDSectorClick()
{
    setMaskedWithCopies(m_id.edM1Key, true);
    co_await runCommand(m_host, Command { kCmdIdSector, QByteArray() },
        expectCount(kIdSectorReplyCount, [this](const Transaction &t) { showIdSector(*decodeIdSector(t.ReplyBuffer(), t.ReplyCount())); }));
}

// keyB, sector and block, in that order, from the block group's radio buttons and bars.
BlockAddress M1Page::blockAddress() const
{
    return BlockAddress { !m_rw.rbM1RWKeyA->isChecked(), m_rw.sbM1Sector->value(), m_rw.sbM1Block->value() };
}

// The check gives std::nullopt for a reply that does not decode, the authentication-failure text
// when the card refused the key, and an empty string on success. The UID panel is updated in both
// decoded cases, so it also shows after a refused key.
ReplyCheck M1Page::blockReplyCheck(bool showData)
{
    return [this, showData](const Transaction &t) -> std::optional<QString> {
        const auto reply = decodeBlockReply(t.ReplyBuffer(), t.ReplyCount());
        if (!reply)
            return std::nullopt;
        m_rw.pnM1Uid->setText(uidText(reply->uid));
        // The card refused the key: a well-formed answer, told through the success path.
        if (!reply->authenticated)
            return m_host.Text(TextAuthentFail);
        if (showData)
            m_rw.edM1Read->setText(blockText(reply->data));
        return QString();
    };
}

// The read edit is cleared first, so data from an earlier read never stays on screen after a
// failed one. With "Auto KEY" checked the key stays empty and encodeBlockRead gets none.
QCoro::Task<> M1Page::btnM1ReadClick()
{
    m_rw.edM1Read->clear();
    FieldReader in(m_host);
    std::optional<QByteArray> key;
    if (!m_rw.chkEEPROM->isChecked())
        key = in.key(m_rw.edM1RWKey->text(), fieldName(TextKey, TextBlockGroup), kMifareKeyBytes);
    if (in.refused())
        co_return;
    const BlockRequest request = encodeBlockRead(blockAddress(), key);
    co_await runCommand(m_host, Command { kCmdBlockRead, request.payload, request.keys }, blockReplyCheck(true));
}

// The key is read as for a read; the data are then read as a key or as plain hex depending on
// whether the address is a sector trailer, both 16 bytes long.
QCoro::Task<> M1Page::btnM1WriteClick()
{
    m_rw.edM1Read->clear();
    FieldReader in(m_host);
    std::optional<QByteArray> key;
    if (!m_rw.chkEEPROM->isChecked())
        key = in.key(m_rw.edM1RWKey->text(), fieldName(TextKey, TextBlockGroup), kMifareKeyBytes);
    const QString dataField = fieldName(TextWriteBlockData, TextBlockGroup);
    const BlockAddress address = blockAddress();
    // The data of a sector trailer are keys: their text is never repeated.
    const QByteArray data = isSectorTrailer(address.sector, address.block)
        ? in.key(m_rw.edM1Write->text(), dataField, kMifareBlockBytes)
        : in.hexBytes(m_rw.edM1Write->text(), dataField, kMifareBlockBytes);
    if (in.refused())
        co_return;
    // The access bits are only checked after refused(), so data holds 16 valid bytes here. The
    // refusal names the sector number and the data field.
    if (isSectorTrailer(address.sector, address.block) && !trailerAccessBitsValid(data)) {
        // The card would take the block and lock the sector for good.
        m_host.RefuseCommand(m_host.Text(TextTrailerRefused).arg(address.sector).arg(dataField));
        co_return;
    }
    const BlockRequest request = encodeBlockWrite(address, key, data);
    co_await runCommand(m_host, Command { kCmdBlockWrite, request.payload, request.keys }, blockReplyCheck(false));
}

// The two IDs are read as two hex bytes each and packed big-endian by word(); the key number is
// the list index plus 1, so index 0 sends 1. Both keys are read before the single refused() check.
QCoro::Task<> M1Page::btnCpuKeySetClick()
{
    FieldReader in(m_host);
    CpuApplication app;
    app.appId = word(in.hexBytes(m_cpu.edCpuAppId->text(), fieldName(TextAppId, TextCpuGroup), 2));
    app.fileId = word(in.hexBytes(m_cpu.edCpuFileId->text(), fieldName(TextFileNo, TextCpuGroup), 2));
    app.keyNumber = in.listIndex(m_cpu.cmbCpuKeyNo, fieldName(TextKeyNo, TextCpuGroup)) + 1;
    const QByteArray appKey = in.key(m_cpu.edCpuKey->text(), fieldName(TextAppKey, TextCpuGroup), kCpuAppKeyBytes);
    const QByteArray sidKey = in.key(m_cpu.edSIDKey->text(), fieldName(TextSidKey, TextCpuGroup), kSidKeyBytes);
    if (in.refused())
        co_return;
    // The controls keep what was typed; the reply only has to be the right size.
    co_await runCommand(
        m_host, Command { kCmdCpuKey, encodeCpuKey(app, appKey, sidKey), cpuKeyKeyBytes() }, expectCount(kCpuKeyReplyCount));
}

// Both key edits are masked before the request goes out. "%04X" keeps leading zeros, so an app ID
// of 0x50 shows as "0050".
QCoro::Task<> M1Page::btnCpuKeyGetClick()
{
    setMaskedWithCopies(m_cpu.edCpuKey, true);
    setMaskedWithCopies(m_cpu.edSIDKey, true);
    co_await runCommand(m_host, Command { kCmdCpuKey, QByteArray() }, expectCount(kCpuKeyReplyCount, [this](const Transaction &t) {
        const auto app = decodeCpuKey(t.ReplyBuffer(), t.ReplyCount());
        m_cpu.edCpuAppId->setText(QString::asprintf("%04X", app->appId));
        m_cpu.edCpuFileId->setText(QString::asprintf("%04X", app->fileId));
        // A key number outside 1-8 leaves the list without a selection: "Set" then asks for one.
        if (!selectIfListed(m_cpu.cmbCpuKeyNo, app->keyNumber - 1))
            m_cpu.cmbCpuKeyNo->setCurrentIndex(-1);
    }));
}

// A date that does not parse is refused but the key and mode are still read, so every field is
// checked before returning; *expiry is only used after refused() has ruled out the empty case.
QCoro::Task<> M1Page::btnSID2SetClick()
{
    FieldReader in(m_host);
    const QString dateField = fieldName(TextDowntime, TextSid2Group);
    const auto expiry = parseSid2Expiry(edSID2End->text());
    if (!expiry)
        in.refuse(FieldError { dateField, edSID2End->text(), m_host.Text(TextExpectDateTime) });
    const QByteArray key = in.key(edSID2Key->text(), fieldName(TextSidKey, TextSid2Group), kSidKeyBytes);
    const int mode = in.listIndex(cmbSID2Mode, fieldName(TextMode, TextSid2Group));
    if (in.refused())
        co_return;
    co_await runCommand(m_host, Command { kCmdSid2Key, encodeSid2(*expiry, mode, key), sid2KeyBytes() }, expectCount(kSid2ReplyCount));
}

// The SID key edit is masked and only the expiry text is filled from the reply, written back in
// the form the Set handler parses.
QCoro::Task<> M1Page::btnSID2GetClick()
{
    setMaskedWithCopies(edSID2Key, true);
    co_await runCommand(m_host, Command { kCmdSid2Key, QByteArray() }, expectCount(kSid2ReplyCount, [this](const Transaction &t) {
        edSID2End->setText(sid2ExpiryText(*decodeSid2(t.ReplyBuffer(), t.ReplyCount())));
    }));
}

} // namespace q3l
