#include "didocopygroup.h"

#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

DidoCopyGroup::DidoCopyGroup(CommandHost &host, QWidget *parent)
    : QGroupBox(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("gbSIDDIDOTest"));
    setTitle(QStringLiteral("DI/DO test"));
    new QVBoxLayout(this);
}

} // namespace q3l
