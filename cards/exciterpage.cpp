#include "exciterpage.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

ExciterPage::ExciterPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsExciter"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    layout->addWidget(makeGroup(content(), QStringLiteral("gbExciter"), QString()));
    layout->addStretch(1);
}

} // namespace q3l
