#include "wiegandpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

WiegandPage::WiegandPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsWie"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    layout->addWidget(makeGroup(content(), QStringLiteral("gbWieID"), QString()));

    auto *gbWieCard = makeGroup(content(), QStringLiteral("gbWieCard"), QStringLiteral("Polling test"));
    auto *card = new QGridLayout(gbWieCard);
    // The reader's outputs 1-4 and the "DO Test" pulse option; every change of state, by the
    // user or by a loop, tells the loops to send the outputs.
    for (int k = 1; k <= 4; ++k) {
        auto *box = makeCheck(gbWieCard, QStringLiteral("chkWieDo%1").arg(k), QStringLiteral("DO%1").arg(k));
        card->addWidget(box, 1, k - 1);
        connect(box, &QCheckBox::toggled, this, [this] { m_host.counters().DoChangeCounter = 3; });
    }
    auto *chkWieDoTest = makeCheck(gbWieCard, QStringLiteral("chkWieDoTest"), QStringLiteral("DO Test"));
    card->addWidget(chkWieDoTest, 1, 4);
    connect(chkWieDoTest, &QCheckBox::toggled, this, [this] { m_host.counters().DoChangeCounter = 3; });
    layout->addWidget(gbWieCard);
    layout->addStretch(1);
}

} // namespace q3l
