#pragma once

// The traffic record as text: one line per entry for a person, or one JSON object per line
// for scripts. Key bytes are "**" in both.

#include <QJsonObject>
#include <QList>
#include <QString>

#include "trafficrecorder.h"

namespace q3l {

enum class TrafficExportForm { Text, JsonLines };

// "ok", "time-out", "CRC error", "noise skipped", "late", "trailing", "incomplete", "send failed".
QString outcomeText(TrafficOutcome outcome);
// The same as a key for scripts: "ok", "timeout", "crc-error", "noise-skipped", ...
QString outcomeKey(TrafficOutcome outcome);
// "-", "ID 5", "SN 23550001".
QString addressText(const Addressing &addressing);
// "0x0204 LED/buzzer mode", "0x7777" for a code the tool does not use, "-" for none.
QString commandText(const std::optional<std::uint16_t> &command);
// "2024-05-01 12:03:04.123" in local time.
QString timeText(qint64 msecsSinceEpoch);

// 2024-05-01 12:03:04.123  TX frame  COM5 19200,e,8,1  ID 1  0x0001 identity  no CRC  ok  payload: 00 01 ...  bytes: 05 00 ...
QString trafficLine(const TrafficEntry &entry);
QJsonObject trafficJson(const TrafficEntry &entry);

// Writes the entries to path (replaced whole, or left as it was on failure).
bool exportTraffic(const QList<TrafficEntry> &entries, const QString &path, TrafficExportForm form, QString *error = nullptr);

} // namespace q3l
