#include "displaysetgroup.h"

#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

DisplaySetGroup::DisplaySetGroup(CommandHost &host, QWidget *parent)
    : QGroupBox(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("gbDisplaySet"));
    setTitle(QStringLiteral("Display language"));
    new QVBoxLayout(this);
}

} // namespace q3l
