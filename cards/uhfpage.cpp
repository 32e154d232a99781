#include "uhfpage.h"

#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

UhfPage::UhfPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsUHF"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    layout->addStretch(1);
}

} // namespace q3l
