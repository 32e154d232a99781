#pragma once

#include "widgets.h"

namespace q3l {

class CommandHost;

// The "NFC Phone" page: NFC phone mode and NDEF data.
class NfcPhonePage : public Page
{
    Q_OBJECT
public:
    explicit NfcPhonePage(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
