#pragma once

#include <QGroupBox>

namespace q3l {

class CommandHost;
class DidoPage;

// The second "DI/DO test" group (on the SID Card page): its buttons run the DI/DO page's handlers.
class DidoCopyGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit DidoCopyGroup(CommandHost &host, QWidget *parent = nullptr);

private:
    DidoPage *didoPage() const;

    CommandHost &m_host;
};

} // namespace q3l
