#include "sidcardpage.h"

#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

SidCardPage::SidCardPage(CommandHost &host, QWidget *didoTestGroup, QWidget *parent)
    : Page(QStringLiteral("tsSIDCard"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    didoTestGroup->setParent(content());
    layout->addWidget(didoTestGroup);
    layout->addStretch(1);
}

} // namespace q3l
