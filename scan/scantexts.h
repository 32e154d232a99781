#pragma once

namespace q3l {

// Text ids of the bus scan (resources/messages_tools.tsv).
enum ScanTextId {
    TextScan = 1740, // Scan
    TextScanTitle = 1741, // Scan for readers
    TextScanSpeeds = 1742, // Line speeds
    TextScanParity = 1743, // Parity:
    TextScanParityUsual = 1744, // then None, Even, Odd (ScanParity order)
    TextScanIdsFrom = 1748, // IDs from
    TextScanIdsTo = 1749, // to
    TextScanStart = 1750,
    TextScanCancel = 1751,
    TextScanClose = 1752,
    TextScanWorstCase = 1753, // Worst case: %1 s with no reader answering, up to %2 s more for each reader found.
    TextScanTcp = 1754, // Over TCP: every ID over one connection to %1; line speeds do not apply.
    TextScanProgressId = 1755, // %1, ID %2
    TextScanProgressAll = 1756, // %1, unaddressed
    TextScanColumnSpeed = 1757, // then ID, Serial number, Model, Name, Version, Note
    TextScanGarbled = 1764, // seen, garbled
    TextScanDone = 1765, // %1 readers found in %2 s.
    TextScanCancelled = 1766, // Cancelled after %1 s: %2 readers found.
    TextScanOpenFailed = 1767, // The port could not be opened: %1
    TextScanNoSpeed = 1768, // Choose at least one line speed. Nothing was sent.
    TextScanRangeOrder = 1769, // The first ID is greater than the last. Nothing was sent.
    TextScanHint = 1770, // Double-click a reader to connect to it.
    TextScanRunning = 1771, // Scanning...
    TextScanAnySpeed = 1772, // any (TCP)
};

} // namespace q3l
