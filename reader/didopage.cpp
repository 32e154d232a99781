#include "didopage.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

DidoPage::DidoPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsDIDO"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    layout->addWidget(makeGroup(content(), QStringLiteral("gbDIDONoNc"), QString()));
    layout->addWidget(makeGroup(content(), QStringLiteral("gbDIDOTest"), QString()));
    layout->addStretch(1);
}

} // namespace q3l
