#pragma once

#include "widgets.h"

namespace q3l {

class CommandHost;

// The "M1/CPU" page: Mifare sector access and ID sector, CPU-card keys, NTAG blocks.
class M1Page : public Page
{
    Q_OBJECT
public:
    // ntagPage: the NTAG inner page.
    M1Page(CommandHost &host, QWidget *ntagPage, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
