/*
 * Turns a link-open failure into its message by picking the text id for the failure's kind and
 * then filling in the failure's values.
 */
#include "linktexts.h"

namespace q3l {

QString linkFailureText(const OpenFailure &failure, const std::function<QString(int)> &text)
{
    int id = 0;
    switch (failure.kind) {
    case OpenFailure::None:
        // No failure means no message, and the text source is not asked for anything.
        return QString();
    case OpenFailure::LineSettingsForm:
        id = TextLineSettingsForm;
        break;
    case OpenFailure::BaudRate:
        id = TextBaudRate;
        break;
    case OpenFailure::Parity:
        id = TextParity;
        break;
    case OpenFailure::DataBits:
        id = TextDataBits;
        break;
    case OpenFailure::StopBits:
        id = TextStopBits;
        break;
    case OpenFailure::NoPortName:
        id = TextNoPortName;
        break;
    case OpenFailure::PortMissing:
        id = TextPortMissing;
        break;
    case OpenFailure::PortNoPermission:
        id = TextPortNoPermission;
        break;
    case OpenFailure::PortBusy:
        id = TextPortBusy;
        break;
    case OpenFailure::PortOpenFailed:
        id = TextPortOpenFailed;
        break;
    case OpenFailure::LineSettingsRejected:
        id = TextLineSettingsRejected;
        break;
    case OpenFailure::Address:
        id = TextAddress;
        break;
    case OpenFailure::PortNumber:
        id = TextPortNumber;
        break;
    case OpenFailure::Refused:
        id = TextRefused;
        break;
    case OpenFailure::NoAnswer:
        id = TextNoAnswer;
        break;
    case OpenFailure::ConnectFailed:
        id = TextConnectFailed;
        break;
    case OpenFailure::Closed:
        id = TextClosedWhileConnecting;
        break;
    }
    // All values at once: a typed value that holds "%2" is shown as typed.
    const QString message = text(id);
    const QStringList &a = failure.args;
    // At most three values are used, and any beyond the third are ignored. With one value, a
    // message "Port %1 is busy" and the value "X" give "Port X is busy".
    switch (a.size()) {
    case 0:
        return message;
    case 1:
        return message.arg(a[0]);
    case 2:
        return message.arg(a[0], a[1]);
    default:
        return message.arg(a[0], a[1], a[2]);
    }
}

} // namespace q3l
