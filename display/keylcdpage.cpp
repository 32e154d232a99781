#include "keylcdpage.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

KeyLcdPage::KeyLcdPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsKeyLcd"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    layout->addWidget(makeGroup(content(), QStringLiteral("gbKeypad"), QString()));
    layout->addWidget(makeGroup(content(), QStringLiteral("gbClock"), QString()));
    layout->addWidget(makeGroup(content(), QStringLiteral("gbDisplay"), QString()));
    layout->addStretch(1);
}

} // namespace q3l
