/*
 * Builds the Display set group. Its UNICODE box copies its state to five Unicode boxes on other
 * pages. Each of its three language buttons runs a preset. A preset finds the message page, the
 * key/LCD page, the title edit and the language and encoding lists by object name. It fills them
 * for the chosen language, then awaits the status text, title and display commands in that order.
 * At the end it reports in one message which of the three failed.
 */
#include "displaysetgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "commandhost.h"
#include "keylcdpage.h"
#include "messagepage.h"
#include "texttable.h"
#include "widgets.h"

namespace q3l {

namespace {

enum DisplayMessageId {
    // %1 receives the captions of the failed steps, joined by ", ".
    TextPresetStepsFailed = 1300, // Display set: %1 did not succeed; the other steps ran.
};

// Looked up in the preset's window language, not the current one.
constexpr int kTitleTextId = 142;

} // namespace

DisplaySetGroup::DisplaySetGroup(CommandHost &host, QWidget *parent)
    : QGroupBox(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("gbDisplaySet"));
    setTitle(QStringLiteral("Display set"));
    auto *layout = new QHBoxLayout(this);
    chkDisplayUnicode = makeCheck(this, QStringLiteral("chkDisplayUnicode"), QStringLiteral("UNICODE"), false);
    auto *btnEnglish = makeButton(this, QStringLiteral("btnSetEnglish"), QStringLiteral("English"));
    auto *btnTraditional = makeButton(this, QStringLiteral("btnSetTradChinese"), QStringLiteral("Traditional Chinese"));
    auto *btnSimplified = makeButton(this, QStringLiteral("btnSetSimpChinese"), QStringLiteral("Simplified Chinese"));
    layout->addWidget(chkDisplayUnicode);
    layout->addStretch(1);
    layout->addWidget(btnEnglish);
    layout->addWidget(btnTraditional);
    layout->addWidget(btnSimplified);

    connect(chkDisplayUnicode, &QCheckBox::toggled, this, &DisplaySetGroup::chkDisplayUnicodeClick);
    connect(btnEnglish, &QPushButton::clicked, this, [this] { btnSetEnglishClick(); });
    connect(btnTraditional, &QPushButton::clicked, this, [this] { btnSetTradChineseClick(); });
    connect(btnSimplified, &QPushButton::clicked, this, [this] { btnSetSimpChineseClick(); });
}

void DisplaySetGroup::chkDisplayUnicodeClick(bool checked)
{
    // Boxes the host cannot find are skipped.
    for (const char *name : { "chkTitleUnicode", "chkTitle2Unicode", "chkActionUnicode", "chkUnicodeStatusText", "chkMessageUnicode" }) {
        if (auto *box = m_host.control<QCheckBox>(QString::fromLatin1(name)))
            box->setChecked(checked);
    }
}

QCoro::Task<> DisplaySetGroup::runPreset(Preset preset)
{
    auto *message = m_host.control<MessagePage>(QStringLiteral("tsMessage"));
    auto *keyLcd = m_host.control<KeyLcdPage>(QStringLiteral("tsKeyLcd"));
    auto *edTitle = m_host.control<QLineEdit>(QStringLiteral("edTitle"));
    auto *cmbLanguage = m_host.control<QComboBox>(QStringLiteral("cmbLanguage"));
    auto *cmbEncode = m_host.control<QComboBox>(QStringLiteral("cmbEncode"));
    // If any control is missing, the preset ends before anything has been changed.
    if (!message || !keyLcd || !edTitle || !cmbLanguage || !cmbEncode)
        co_return;
    // While a test holds the link nothing is changed.
    if (m_host.RefuseIfLinkHeld())
        co_return;

    // The window's own language numbering differs from the reader's display language.
    const int windowLanguage = preset == Preset::English ? English
        : preset == Preset::SimplifiedChinese            ? SimplifiedChinese
                                                         : TraditionalChinese;
    edTitle->setText(TextTable::instance().text(kTitleTextId, windowLanguage));
    // The cast requires each Preset value to equal its language's index in cmbLanguage.
    cmbLanguage->setCurrentIndex(static_cast<int>(preset));
    if (chkDisplayUnicode->isChecked())
        cmbEncode->setCurrentIndex(0); // UNICODE
    else
        cmbEncode->setCurrentIndex(preset == Preset::SimplifiedChinese ? 2 : 1); // GB2312 or BIG5
    // The texts are filled before the commands run, so the status text command sends the preset's
    // language.
    message->fillStatusTexts(preset == Preset::English ? StatusTextSet::English
            : preset == Preset::SimplifiedChinese      ? StatusTextSet::SimplifiedChinese
                                                       : StatusTextSet::TraditionalChinese);

    // Three complete commands, one after the other; a failure does not stop the next.
    const bool statusOk = co_await message->btnSetStatusTextClick();
    const bool titleOk = co_await message->btnSetTitleClick();
    const bool displayOk = co_await keyLcd->btnSetDisplayClick();

    // For example, if the title and display steps fail, the list holds two captions, the first
    // ending in " #1".
    QStringList failed;
    if (!statusOk)
        failed << fieldCaption(m_host.Text(481));
    if (!titleOk)
        failed << fieldCaption(m_host.Text(448)) + QStringLiteral(" #1");
    if (!displayOk)
        failed << fieldCaption(m_host.Text(388));
    // Nothing is reported from here when all three steps succeed.
    if (!failed.isEmpty())
        m_host.RefuseCommand(m_host.Text(TextPresetStepsFailed).arg(failed.join(QStringLiteral(", "))));
}

} // namespace q3l
