#pragma once

#include <QWidget>

#include <QCoroTask>

class QLabel;
class QLineEdit;
class QScrollBar;

namespace q3l {

class CommandHost;

// The "NFC/NTAG/UltraLight" inner page of the M1/CPU page: NTAG block read and write.
class NtagPage : public QWidget
{
    Q_OBJECT
public:
    explicit NtagPage(CommandHost &host, QWidget *parent = nullptr);

    void sbNBlockChange();
    QCoro::Task<> btnNReadClick();
    QCoro::Task<> btnNWriteClick();

private:
    CommandHost &m_host;
    QScrollBar *sbNBlock = nullptr;
    QLabel *pnNBlock = nullptr;
    QLineEdit *edNUID = nullptr;
    QLineEdit *edNRead = nullptr;
    QLineEdit *edNWrite = nullptr;
};

} // namespace q3l
