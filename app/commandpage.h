#pragma once

#include <optional>

#include <QCoroTask>

#include "frame.h"
#include "readertext.h"
#include "widgets.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace q3l {

class CommandHost;
struct FieldError;

// The "Command test" page: raw commands typed as hex, and the addressing and CRC options
// that apply to every command of the program.
class CommandPage : public Page
{
    Q_OBJECT
public:
    CommandPage(CommandHost &host, QWidget *parent = nullptr);

    // The addressing chosen on this page; nullopt (with the reason) when the chosen address
    // does not convert.
    std::optional<Addressing> addressing(FieldError *error) const;
    void setAddressTexts(const QString &id, const QString &serial);

    QCoro::Task<> btnSendCommandClick();
    void Button3Click();

private:
    CommandHost &m_host;
    QLineEdit *edCommandSend = nullptr;
    QLineEdit *edCommandSendData = nullptr;
    QLineEdit *edCommandTX = nullptr;
    QLineEdit *edCommandRecv = nullptr;
    QLineEdit *edRecvAsc = nullptr;
    QRadioButton *rbCmdID = nullptr;
    QRadioButton *rbCmdSN = nullptr;
    QLineEdit *edCmdID = nullptr;
    QLineEdit *edCmdSN = nullptr;
    QCheckBox *chkCmdCRC = nullptr;
};

// The reply as text, from its first visible character (0x21..0x7F) up to the first zero byte,
// taking only bytes of the reply itself, in the reader's code page.
QString replyAsciiText(const std::uint8_t *reply, int count, ReaderCodePage codePage = ReaderCodePage::Big5);

} // namespace q3l
