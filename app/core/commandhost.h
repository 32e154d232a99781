#pragma once

#include <optional>

#include <QString>

#include <QCoroTask>

#include "fields.h"

namespace q3l {

class Transaction;

// Identity of the connected reader, kept by the window for every page.
struct DeviceIdentity {
    quint16 DeviceModelCode = 0;
    quint16 DeviceId = 0;
    quint16 DeviceVersion = 0;
    quint32 DeviceSerial = 0;
    quint32 DevicePidCid = 0;
    QString DeviceModelName;
    quint16 LastModelCode = 0;
    int DeviceIoCount = 16;
};

// Text ids of the tool's own messages (beyond the caption texts).
enum MessageId {
    TextFieldRefused = 1000, // %1 holds "%2", which is not %3. Nothing was sent.
    TextExpectDecimal = 1003, // a decimal number from %1 to %2
    TextExpectHexText = 1006, // hexadecimal text
    TextExpectHexNumber = 1009, // a hexadecimal number of at most %1 digits
    TextDataField = 1012, // data (the payload box of the console)
};

// What a page needs from the window to run a command: the wrappers every command runs
// through, the transaction, the texts and the identity of the connected reader.
class CommandHost
{
public:
    virtual ~CommandHost() = default;

    // Busy state, port settings from the link controls, open the link.
    virtual QCoro::Task<bool> BeginCommand() = 0;
    virtual void ReportOpenError() = 0;
    virtual void CommandSucceeded(const QString &text = QString()) = 0;
    virtual void CommandFailed() = 0;
    // A typed value that does not convert: the handler stops before opening the link and the
    // status panel says which field holds what.
    virtual void RefuseInput(const FieldError &error) = 0;

    virtual Transaction &transaction() = 0;
    virtual QString Text(int id) const = 0;
    virtual DeviceIdentity &identity() = 0;
};

// A 16-bit field typed as a decimal number 0..65535; on failure fills *error naming the field
// by the caption of text captionId.
std::optional<quint16> wordField(const CommandHost &host, const QString &text, int captionId, FieldError *error);

// The usual pause between opening the link and the first request.
QCoro::Task<> pauseMs(int ms);

} // namespace q3l
