#include "elevatorpage.h"

#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

ElevatorPage::ElevatorPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsElevator"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    layout->addStretch(1);
}

} // namespace q3l
