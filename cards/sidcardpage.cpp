#include "sidcardpage.h"

#include <QGridLayout>
#include <QGroupBox>

#include "commandhost.h"
#include "m1page.h"

namespace q3l {

SidCardPage::SidCardPage(CommandHost &host, QWidget *didoTestGroup, QWidget *parent)
    : Page(QStringLiteral("tsSIDCard"), parent)
    , m_host(host)
{
    auto *layout = new QGridLayout(content());
    // Mirrors of the CPU card key group and of the block test's sector, block and key.
    if (auto *m1 = m_host.control<M1Page>(QStringLiteral("tsM1"))) {
        layout->addWidget(m1->makeCpuKeyCopy(content(), QStringLiteral("SID")), 0, 0, Qt::AlignTop);
        layout->addWidget(m1->makeBlockKeyCopy(content(), QStringLiteral("SID")), 0, 1, Qt::AlignTop);
    } else {
        qWarning("SID Card page: the M1/CPU page must be built first");
    }
    didoTestGroup->setParent(content());
    layout->addWidget(didoTestGroup, 1, 0, 1, 2);
    layout->setRowStretch(2, 1);
}

} // namespace q3l
