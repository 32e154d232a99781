#include "autosendgroup.h"

#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

AutoSendGroup::AutoSendGroup(CommandHost &host, QWidget *parent)
    : QGroupBox(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("gbAutoSend"));
    setTitle(QStringLiteral("Auto send"));
    new QVBoxLayout(this);
}

} // namespace q3l
