/*
 * Builds the NTAG block page and runs its two reader commands for the page chosen on the scroll
 * bar, whose number the panel beside it mirrors. Each button sends one command through runCommand,
 * and its callback sorts the reply by count. A read fills the UID and block boxes from a count-39
 * reply, or only the UID and a failure text from a count-23 reply. A write first checks the
 * 32-digit hex box through FieldReader, then sends the page and its 16 bytes. Only a count-39
 * reply counts as success.
 */
#include "ntagpage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "commandhost.h"
#include "ntagblock.h"
#include "widgets.h"

namespace q3l {

namespace {
constexpr int kTextReadFail = 307; // "Read fail!"
constexpr int kTextWriteFail = 310; // "Write fail!"
constexpr int kTextWriteBlockData = 706; // "Write Block Data"
} // namespace

NtagPage::NtagPage(CommandHost &host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("tsNFC"));
    auto *layout = new QVBoxLayout(this);
    // This group's captions are the same in every language.
    auto *group = makeGroup(this, QStringLiteral("gbNRW"), QStringLiteral("Read / Write Block Data"));
    auto *grid = new QGridLayout(group);

    sbNBlock = new QScrollBar(Qt::Horizontal, group);
    sbNBlock->setObjectName(QStringLiteral("sbNBlock"));
    // Pages 0 to kNtagLastPage (230); the value is sent as the block number.
    sbNBlock->setRange(0, kNtagLastPage);
    sbNBlock->setPageStep(2);
    sbNBlock->setMinimumWidth(160);
    pnNBlock = makePanel(group, QStringLiteral("pnNBlock"), palette().color(QPalette::Window), Qt::black);
    pnNBlock->setAlignment(Qt::AlignCenter);
    pnNBlock->setFixedWidth(48);
    pnNBlock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    edNUID = makeReadOnlyEdit(group, QStringLiteral("edNUID"));
    edNRead = makeReadOnlyEdit(group, QStringLiteral("edNRead"));
    // Starts as 32 'F' digits, which are 16 bytes of 0xFF, the size hexBytes demands on write.
    edNWrite = makeEdit(group, QStringLiteral("edNWrite"), QString(32, QLatin1Char('F')), 32);
    limitTyping(edNWrite, 32, true);
    auto *btnNRead = makeButton(group, QStringLiteral("btnNRead"), QStringLiteral("NTAG &Read block"));
    auto *btnNWrite = makeButton(group, QStringLiteral("btnNWrite"), QStringLiteral("NTAG &Write block"));

    grid->addWidget(makeLabel(group, QStringLiteral("lblNBlock"), QStringLiteral("Block:")), 0, 0);
    grid->addWidget(sbNBlock, 0, 1);
    grid->addWidget(pnNBlock, 0, 2);
    grid->addWidget(makeLabel(group, QStringLiteral("lblNUID"), QStringLiteral("UID:")), 1, 0);
    grid->addWidget(edNUID, 1, 1, 1, 2);
    grid->addWidget(makeLabel(group, QStringLiteral("lblNRead"), QStringLiteral("Read Block Data :")), 2, 0);
    grid->addWidget(edNRead, 2, 1, 1, 2);
    grid->addWidget(btnNRead, 2, 3);
    grid->addWidget(makeLabel(group, QStringLiteral("lblNWrite"), QStringLiteral("Write Block Data:")), 3, 0);
    grid->addWidget(edNWrite, 3, 1, 1, 2);
    grid->addWidget(btnNWrite, 3, 3);
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);
    layout->addStretch(1);

    // Connected before setValue(7) so the change from 0 updates the panel.
    connect(sbNBlock, &QScrollBar::valueChanged, this, &NtagPage::sbNBlockChange);
    connect(btnNRead, &QPushButton::clicked, this, [this] { btnNReadClick(); });
    connect(btnNWrite, &QPushButton::clicked, this, [this] { btnNWriteClick(); });
    sbNBlock->setValue(7);
    // Also called directly, so the panel shows the value even when setValue emits no change.
    sbNBlockChange();
}

void NtagPage::sbNBlockChange()
{
    pnNBlock->setText(QString::number(sbNBlock->value()));
}

QCoro::Task<> NtagPage::btnNReadClick()
{
    // Only the block box is cleared; the UID box keeps its last text until a count-23 or count-39
    // reply replaces it.
    edNRead->clear();
    const Command command { kCmdNtagBlockRead, ntagReadPayload(sbNBlock->value()) };
    // The callback returns an empty string for a full reply, a failure text when the card gave
    // only its UID, and nullopt for any other count.
    co_await runCommand(m_host, command, [this](const Transaction &t) -> std::optional<QString> {
        if (t.ReplyCount() == kNtagBlockReplyCount) {
            edNUID->setText(ntagUidText(t.ReplyBuffer()));
            edNRead->setText(ntagBlockText(t.ReplyBuffer()));
            return QString();
        }
        // The card was found but the block was not read, so its UID is still shown.
        if (t.ReplyCount() == kNtagBlockFailCount) {
            edNUID->setText(ntagUidText(t.ReplyBuffer()));
            return m_host.Text(kTextReadFail);
        }
        return std::nullopt;
    });
}

QCoro::Task<> NtagPage::btnNWriteClick()
{
    FieldReader in(m_host);
    // Expects exactly kNtagBlockBytes (16) bytes; the caption names the field if it is refused.
    const QByteArray data = in.hexBytes(edNWrite->text(), m_host.Text(kTextWriteBlockData), kNtagBlockBytes);
    // A refused field sends nothing.
    if (in.refused())
        co_return;
    const Command command { kCmdNtagBlockWrite, ntagWritePayload(sbNBlock->value(), data) };
    co_await runCommand(m_host, command, [this](const Transaction &t) -> std::optional<QString> {
        if (t.ReplyCount() != kNtagBlockReplyCount && t.ReplyCount() != kNtagBlockFailCount)
            return std::nullopt;
        edNUID->setText(ntagUidText(t.ReplyBuffer()));
        // Both counts show the UID; only count 39 means the block was written.
        return t.ReplyCount() == kNtagBlockReplyCount ? QString() : m_host.Text(kTextWriteFail);
    });
}

} // namespace q3l
