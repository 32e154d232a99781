/*
 * Builds the NFC Phone page and runs its three reader commands: NFC mode Set, NFC mode Get and
 * NDEF read. The constructor builds both groups, then finds them by object name to lay them out,
 * so the names used there and in the build methods must match. Set reads every field through a
 * FieldReader and sends nothing if any field is refused; both Set and Get show the mode the reply
 * reports. A Get masks the SID key box because the reply holds no key, and a mouse press on the
 * box, seen through the event filter, unmasks it.
 */
#include "nfcphonepage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cardkeys.h"
#include "commandhost.h"
#include "listvalue.h"
#include "nfcmessages.h"
#include "nfcmode.h"

namespace q3l {

namespace {
// Text ids looked up through the host to name fields in refusal messages.
constexpr int kTextMode = 751;
constexpr int kTextSiteId = 757;
constexpr int kTextSidKey = 760;
constexpr int kTextOffset = 763;
constexpr int kTextErrMsg = 664;
} // namespace

NfcPhonePage::NfcPhonePage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsNReader"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    buildModeGroup(content());
    buildNdefGroup(content());
    layout->addWidget(findChild<QGroupBox *>(QStringLiteral("gbNFCSet")));
    layout->addWidget(findChild<QGroupBox *>(QStringLiteral("gbNFCWriteRead")));
    layout->addStretch(1);
}

void NfcPhonePage::buildModeGroup(QWidget *parent)
{
    auto *gbNFCSet = makeGroup(parent, QStringLiteral("gbNFCSet"), QStringLiteral("NFC Mode Block Set"));
    auto *grid = new QGridLayout(gbNFCSet);

    cmbNFCMode = new QComboBox(gbNFCSet);
    cmbNFCMode->setObjectName(QStringLiteral("cmbNFCMode"));
    cmbNFCMode->addItems({ QStringLiteral("NDEF Text UID (No Encryption)"), QStringLiteral("NDEF Text CUID (ASE-128 Encryption)"),
        QStringLiteral("NDEF Text CUID (No Encryption for Test)") });
    cmbNFCMode->setCurrentIndex(0);
    edNFCSiteId = makeEdit(gbNFCSet, QStringLiteral("edNFCSiteId"), QStringLiteral("00000001"), 8);
    limitTyping(edNFCSiteId, 8, true);
    // Starts with the stored built-in SID key setting, or its fallback when none is stored.
    edNFCSidKey = makeEdit(gbNFCSet, QStringLiteral("edNFCSidKey"),
        m_host.storedSetting(builtInKeySetting(BuiltInKey::NFCSidKey), builtInKeyFallback(BuiltInKey::NFCSidKey)), 16);
    limitTyping(edNFCSidKey, 16, true);
    // Lets eventFilter see presses on the box so that edSIDKeyClick can unmask it.
    edNFCSidKey->installEventFilter(this);
    cmbNFCErrMsg = new QComboBox(gbNFCSet);
    cmbNFCErrMsg->setObjectName(QStringLiteral("cmbNFCErrMsg"));
    cmbNFCErrMsg->addItems({ QStringLiteral("None"), QStringLiteral("LED"), QStringLiteral("BEEP"), QStringLiteral("BEEP+LED") });
    // Index 1 (LED) matches the NfcMode default errorSignal of 1.
    cmbNFCErrMsg->setCurrentIndex(1);
    cmdNfcAuto = new QComboBox(gbNFCSet);
    cmdNfcAuto->setObjectName(QStringLiteral("cmdNfcAuto"));
    cmdNfcAuto->addItems({ QStringLiteral("Auto"), QStringLiteral("Card Mode"), QStringLiteral("Phone Mode") });
    cmdNfcAuto->setCurrentIndex(0);
    lblNfcAuto = makeLabel(gbNFCSet, QStringLiteral("lblNfcAuto"), QStringLiteral("Card/Phone:"));
    // The reader reports whether it polls; the page keeps it without showing it.
    chkNfcPolling = makeCheck(gbNFCSet, QStringLiteral("chkNfcPolling"), QStringLiteral("Polling"));
    // Although hidden, it still takes the polling bit in showNfcMode.
    chkNfcPolling->setVisible(false);
    auto *btnNFCSet = makeButton(gbNFCSet, QStringLiteral("btnNFCSet"), QStringLiteral("Set"));
    auto *btnNFCGet = makeButton(gbNFCSet, QStringLiteral("btnNFCGet"), QStringLiteral("Get"));

    grid->addWidget(makeLabel(gbNFCSet, QStringLiteral("lblNFCMode"), QStringLiteral("Mode:")), 0, 0);
    grid->addWidget(cmbNFCMode, 0, 1, 1, 3);
    grid->addWidget(makeLabel(gbNFCSet, QStringLiteral("lblNFCSiteId"), QStringLiteral("Site ID:")), 1, 0);
    grid->addWidget(edNFCSiteId, 1, 1);
    grid->addWidget(makeLabel(gbNFCSet, QStringLiteral("lblNFCSidKey"), QStringLiteral("SID KEY:")), 1, 2);
    grid->addWidget(edNFCSidKey, 1, 3);
    grid->addWidget(makeLabel(gbNFCSet, QStringLiteral("lblNFCErrMsg"), QStringLiteral("Err Msg:")), 2, 0);
    grid->addWidget(cmbNFCErrMsg, 2, 1);
    grid->addWidget(lblNfcAuto, 2, 2);
    grid->addWidget(cmdNfcAuto, 2, 3);
    grid->addWidget(chkNfcPolling, 3, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnNFCSet);
    buttons->addWidget(btnNFCGet);
    grid->addLayout(buttons, 3, 1, 1, 3);
    grid->setColumnStretch(3, 1);

    // The handlers are coroutines; the lambdas start them and do not await them.
    connect(btnNFCSet, &QPushButton::clicked, this, [this] { btnNFCSetClick(); });
    connect(btnNFCGet, &QPushButton::clicked, this, [this] { btnNFCGetClick(); });
}

void NfcPhonePage::buildNdefGroup(QWidget *parent)
{
    auto *gbNFCWriteRead = makeGroup(parent, QStringLiteral("gbNFCWriteRead"), QStringLiteral("NDEF Text"));
    auto *grid = new QGridLayout(gbNFCWriteRead);

    edNFCBlock = makeEdit(gbNFCWriteRead, QStringLiteral("edNFCBlock"), QStringLiteral("0"), 3);
    edNFCRead = makeReadOnlyEdit(gbNFCWriteRead, QStringLiteral("edNFCRead"));
    edNFCReadAscii = makeEdit(gbNFCWriteRead, QStringLiteral("edNFCReadAscii"), QString(), 0);
    auto *btnNFCRead = makeButton(gbNFCWriteRead, QStringLiteral("btnNFCRead"), QStringLiteral("Read data"));
    // The page offers no write: the write box and button exist but stay hidden.
    auto *edNFCWrite = makeEdit(gbNFCWriteRead, QStringLiteral("edNFCWrite"), QString(), 0);
    auto *btnNFCWrite = makeButton(gbNFCWriteRead, QStringLiteral("btnNFCWrite"), QStringLiteral("Write data"));
    edNFCWrite->setVisible(false);
    btnNFCWrite->setVisible(false);

    grid->addWidget(makeLabel(gbNFCWriteRead, QStringLiteral("lblNFCOffset"), QStringLiteral("Offset:")), 0, 0);
    grid->addWidget(edNFCBlock, 0, 1);
    grid->addWidget(btnNFCRead, 0, 3);
    grid->addWidget(makeLabel(gbNFCWriteRead, QStringLiteral("lblNFCRead"), QStringLiteral("Read data:")), 1, 0);
    grid->addWidget(edNFCRead, 1, 1, 1, 3);
    grid->addWidget(makeLabel(gbNFCWriteRead, QStringLiteral("lblNDEFText"), QStringLiteral("NDEF Text:")), 2, 0);
    grid->addWidget(edNFCReadAscii, 2, 1, 1, 3);
    grid->addWidget(edNFCWrite, 3, 1, 1, 2);
    grid->addWidget(btnNFCWrite, 3, 3);
    grid->setColumnStretch(2, 1);

    connect(btnNFCRead, &QPushButton::clicked, this, [this] { btnNFCReadClick(); });
}

void NfcPhonePage::retranslate()
{
    // Only this label takes its text from TextCardPhone, one of the page's own message ids.
    lblNfcAuto->setText(m_host.Text(TextCardPhone) + QLatin1Char(':'));
}

bool NfcPhonePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edNFCSidKey && event->type() == QEvent::MouseButtonPress)
        edSIDKeyClick();
    // The press is not consumed here; Page's filter decides the result.
    return Page::eventFilter(watched, event);
}

void NfcPhonePage::edSIDKeyClick()
{
    setMasked(edNFCSidKey, false);
}

void NfcPhonePage::showNfcMode(const NfcMode &mode)
{
    showListValue(cmbNFCMode, mode.mode);
    edNFCSiteId->setText(nfcSiteIdText(mode.siteId));
    showListValue(cmbNFCErrMsg, mode.errorSignal);
    showListValue(cmdNfcAuto, mode.source);
    chkNfcPolling->setChecked(mode.polling);
}

QCoro::Task<> NfcPhonePage::btnNFCSetClick()
{
    // All five fields are read before refused() is checked, each with its field name for a refusal
    // message.
    FieldReader in(m_host);
    NfcMode mode;
    mode.mode = in.listIndex(cmbNFCMode, m_host.Text(kTextMode));
    const QByteArray site = in.hexBytes(edNFCSiteId->text(), m_host.Text(kTextSiteId), 4);
    mode.errorSignal = in.listIndex(cmbNFCErrMsg, m_host.Text(kTextErrMsg));
    mode.source = in.listIndex(cmdNfcAuto, m_host.Text(TextCardPhone));
    const QByteArray key = in.key(edNFCSidKey->text(), m_host.Text(kTextSidKey), kNfcSidKeyBytes);
    if (in.refused())
        co_return;
    // Combines the four site bytes most significant first, so "0000001A" gives bytes 00 00 00 1A
    // and site ID 26.
    mode.siteId = (quint32(quint8(site[0])) << 24) | (quint32(quint8(site[1])) << 16) | (quint32(quint8(site[2])) << 8) | quint8(site[3]);
    // The third member marks request bytes 8-15 as key bytes.
    const Command command { kCmdNfcMode, encodeNfcMode(mode, key), kNfcModeKeyBytes };
    // The Set reply is decoded like the Get reply, so the page shows what the reader reports after
    // storing. The handler returns nullopt for a reply that does not decode and an empty string
    // once the mode is shown.
    co_await runCommand(m_host, command, [this](const Transaction &t) -> std::optional<QString> {
        const auto stored = decodeNfcMode(t.ReplyBuffer(), t.ReplyCount());
        if (!stored)
            return std::nullopt;
        showNfcMode(*stored);
        return QString();
    });
}

QCoro::Task<> NfcPhonePage::btnNFCGetClick()
{
    // The reader never returns the key: the box no longer shows what it holds.
    setMasked(edNFCSidKey, true);
    // The same command with an empty payload is the Get.
    co_await runCommand(m_host, Command { kCmdNfcMode, QByteArray() }, [this](const Transaction &t) -> std::optional<QString> {
        const auto stored = decodeNfcMode(t.ReplyBuffer(), t.ReplyCount());
        if (!stored)
            return std::nullopt;
        showNfcMode(*stored);
        return QString();
    });
}

QCoro::Task<> NfcPhonePage::btnNFCReadClick()
{
    // Cleared first, so a refused field or a failed read leaves no earlier data in view.
    edNFCRead->clear();
    edNFCReadAscii->clear();
    FieldReader in(m_host);
    // Offsets 0-65535 fit the 16-bit field of ndefReadPayload.
    const auto offset = static_cast<quint16>(in.number(edNFCBlock->text(), m_host.Text(kTextOffset), 0, 65535));
    if (in.refused())
        co_return;
    co_await runCommand(
        m_host, Command { kCmdNdefRead, ndefReadPayload(offset) }, [this, offset](const Transaction &t) -> std::optional<QString> {
            const auto read = decodeNdefRead(t.ReplyBuffer(), t.ReplyCount(), offset);
            if (!read)
                return std::nullopt;
            // The raw bytes appear as uppercase hex, and the decoded text appears in the box
            // beside them.
            edNFCRead->setText(QString::fromLatin1(read->data.toHex().toUpper()));
            edNFCReadAscii->setText(read->text);
            return QString();
        });
}

} // namespace q3l
