#pragma once

#include "widgets.h"

namespace q3l {

class CommandHost;

// The "EXCITER" page: exciter settings, presets, synchronisation and area ID.
class ExciterPage : public Page
{
    Q_OBJECT
public:
    explicit ExciterPage(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
