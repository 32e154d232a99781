#include "ntagpage.h"

#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

NtagPage::NtagPage(CommandHost &host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("tsNFC"));
    new QVBoxLayout(this);
}

} // namespace q3l
