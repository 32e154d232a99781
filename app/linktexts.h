#pragma once

#include <functional>

#include <QString>

#include "transport.h"

namespace q3l {

// Ids of the link's messages (resources/messages_link.tsv).
enum LinkMessageId {
    TextLineSettingsForm = 1800,
    TextBaudRate = 1801,
    TextParity = 1802,
    TextDataBits = 1803,
    TextStopBits = 1804,
    TextNoPortName = 1805,
    TextPortMissing = 1806,
    TextPortNoPermission = 1807,
    TextPortBusy = 1808,
    TextPortOpenFailed = 1809,
    TextLineSettingsRejected = 1810,
    TextAddress = 1811,
    TextPortNumber = 1812,
    TextRefused = 1813,
    TextNoAnswer = 1814,
    TextConnectFailed = 1815,
    TextClosedWhileConnecting = 1816,
    // The command console.
    TextExpectHexPairs = 1820, // what the data box takes
    TextExpectCommandBytes = 1821, // what the command box takes
    TextPayloadTooLong = 1822, // %1 holds %2 bytes, but ... at most %3
};

// Why the link could not be opened, in the language of text (a lookup by id).
QString linkFailureText(const OpenFailure &failure, const std::function<QString(int)> &text);

} // namespace q3l
