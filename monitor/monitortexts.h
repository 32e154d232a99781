#pragma once

namespace q3l {

// Text ids of the traffic monitor (resources/messages_tools.tsv).
enum MonitorTextId {
    TextTraffic = 1700, // Traffic
    TextView = 1701, // &View
    TextPause = 1702,
    TextClear = 1703,
    TextExportText = 1704,
    TextExportJson = 1705,
    TextFilterCommand = 1706, // Command:
    TextFilterOutcome = 1707, // Outcome:
    TextAll = 1708,
    TextRecord = 1709,
    TextColumnTime = 1710, // then Dir, Link, Address, Command, CRC, Outcome, Payload (model column order)
    TextOutcomeOk = 1718, // then one text per TrafficOutcome, in its order
    TextRaw = 1726,
    TextExported = 1727, // %1 entries written to %2.
    TextExportFailed = 1728, // %1 could not be written: %2
    TextEntryCount = 1729, // %1 entries kept, %2 shown
    TextTextFiles = 1730,
    TextJsonFiles = 1731,
    TextCrcBad = 1732,
    TextPausedNote = 1733, // (paused: recording goes on)
};

} // namespace q3l
