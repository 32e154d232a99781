#pragma once

#include <QWidget>

namespace q3l {

class CommandHost;

// The "NFC/NTAG/UltraLight" inner page of the M1/CPU page: NTAG block read and write.
class NtagPage : public QWidget
{
    Q_OBJECT
public:
    explicit NtagPage(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
