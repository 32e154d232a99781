#include "commpage.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

CommPage::CommPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsComm"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    layout->addWidget(makeGroup(content(), QStringLiteral("gbGuestLevel"), QString()));
    layout->addWidget(makeGroup(content(), QStringLiteral("gbComm2"), QString()));
    layout->addStretch(1);
}

} // namespace q3l
