#include "uhfpage.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "commandhost.h"
#include "m1page.h"

namespace q3l {

UhfPage::UhfPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsUHF"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    // The ID-sector group of the Mifare page, mirrored: a model without the Mifare page sets
    // the reader from here.
    if (auto *m1 = m_host.control<M1Page>(QStringLiteral("tsM1")))
        layout->addWidget(m1->makeIdSectorCopy(content(), QStringLiteral("UHF")), 0, Qt::AlignLeft);
    else
        qWarning("UHF page: the M1/CPU page must be built first");
    layout->addStretch(1);
}

} // namespace q3l
