#include "nfcphonepage.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

NfcPhonePage::NfcPhonePage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsNReader"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    layout->addWidget(makeGroup(content(), QStringLiteral("gbNFCSet"), QString()));
    layout->addWidget(makeGroup(content(), QStringLiteral("gbNFCWriteRead"), QString()));
    layout->addStretch(1);
}

} // namespace q3l
