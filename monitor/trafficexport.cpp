/*
 * Turns recorded traffic entries into text for two readers: captions for people (outcomeText,
 * addressText, commandText, timeText) and stable keys for scripts (outcomeKey, crcKey).
 * trafficLine and trafficJson put these together into one line or one JSON object per entry,
 * taking the hex dumps from payloadHex and bytesHex, which print key bytes as "**". exportTraffic
 * writes a list of entries in either form through QSaveFile, one entry per line, so the file at
 * the path is replaced only as a whole.
 */
#include "trafficexport.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSaveFile>

#include "commandnames.h"

namespace q3l {

// The captions follow TrafficOutcome case by case; a value outside the enum falls through to an
// empty string.
QString outcomeText(TrafficOutcome outcome)
{
    switch (outcome) {
    case TrafficOutcome::Ok:
        return QStringLiteral("ok");
    case TrafficOutcome::Timeout:
        return QStringLiteral("time-out");
    case TrafficOutcome::CrcError:
        return QStringLiteral("CRC error");
    case TrafficOutcome::SendFailed:
        return QStringLiteral("send failed");
    case TrafficOutcome::Late:
        return QStringLiteral("late");
    case TrafficOutcome::NoiseSkipped:
        return QStringLiteral("noise skipped");
    case TrafficOutcome::Trailing:
        return QStringLiteral("trailing");
    case TrafficOutcome::Incomplete:
        return QStringLiteral("incomplete");
    }
    return QString();
}

// The keys differ from the captions only in spelling: lower case and hyphens instead of spaces, so
// a script can match them as single words (for example "crc-error" against "CRC error").
QString outcomeKey(TrafficOutcome outcome)
{
    switch (outcome) {
    case TrafficOutcome::Ok:
        return QStringLiteral("ok");
    case TrafficOutcome::Timeout:
        return QStringLiteral("timeout");
    case TrafficOutcome::CrcError:
        return QStringLiteral("crc-error");
    case TrafficOutcome::SendFailed:
        return QStringLiteral("send-failed");
    case TrafficOutcome::Late:
        return QStringLiteral("late");
    case TrafficOutcome::NoiseSkipped:
        return QStringLiteral("noise-skipped");
    case TrafficOutcome::Trailing:
        return QStringLiteral("trailing");
    case TrafficOutcome::Incomplete:
        return QStringLiteral("incomplete");
    }
    return QString();
}

QString addressText(const Addressing &addressing)
{
    switch (addressing.mode) {
    case AddressMode::ById:
        return QStringLiteral("ID %1").arg(addressing.deviceId);
    case AddressMode::BySerial:
        // The serial is printed as eight hex digits, zero-padded and upper-cased: serial
        // 0x23550001 gives "SN 23550001".
        return QStringLiteral("SN %1").arg(addressing.serial, 8, 16, QLatin1Char('0')).toUpper();
    case AddressMode::None:
        break;
    }
    return QStringLiteral("-");
}

QString commandText(const std::optional<std::uint16_t> &command)
{
    if (!command)
        return QStringLiteral("-");
    // toUpper runs before the prefix is added, so the "x" stays lower case: command 516 gives
    // "0x0204".
    const QString code = QStringLiteral("0x") + QStringLiteral("%1").arg(*command, 4, 16, QLatin1Char('0')).toUpper();
    const QString name = commandName(*command);
    // A code that commandName does not name shows only its hex code, with no trailing space.
    return name.isEmpty() ? code : code + QLatin1Char(' ') + name;
}

QString timeText(qint64 msecsSinceEpoch)
{
    // Local time, unlike the "time" field of trafficJson, which is UTC.
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

namespace {

QString crcText(const TrafficEntry &entry)
{
    // Raw entries were never parsed as frames, so they have no CRC state to show.
    if (!entry.frame)
        return QStringLiteral("-");
    switch (entry.crc) {
    case CrcState::Ok:
        return QStringLiteral("CRC ok");
    case CrcState::Bad:
        return QStringLiteral("CRC bad");
    case CrcState::None:
        break;
    }
    return QStringLiteral("no CRC");
}

QString crcKey(CrcState state)
{
    switch (state) {
    case CrcState::Ok:
        return QStringLiteral("ok");
    case CrcState::Bad:
        return QStringLiteral("bad");
    case CrcState::None:
        break;
    }
    return QStringLiteral("none");
}

} // namespace

QString trafficLine(const TrafficEntry &entry)
{
    // Raw entries are padded to "raw  " so that the fields after them line up with those of frames
    // in a text file.
    const QString direction = entry.direction == TrafficDirection::Tx ? QStringLiteral("TX") : QStringLiteral("RX");
    QStringList fields { timeText(entry.msecsSinceEpoch), direction + (entry.frame ? QStringLiteral(" frame") : QStringLiteral(" raw  ")),
        entry.link.isEmpty() ? QStringLiteral("-") : entry.link, addressText(entry.addressing), commandText(entry.command), crcText(entry),
        outcomeText(entry.outcome) };
    // Only frames have a payload span; raw entries show just their bytes.
    if (entry.frame)
        fields << QStringLiteral("payload: ") + payloadHex(entry);
    fields << QStringLiteral("bytes: ") + bytesHex(entry);
    return fields.join(QStringLiteral("  "));
}

QJsonObject trafficJson(const TrafficEntry &entry)
{
    QJsonObject o;
    // The quint64 sequence is stored as qint64, which QJsonObject can hold directly.
    o.insert(QStringLiteral("seq"), static_cast<qint64>(entry.sequence));
    o.insert(QStringLiteral("ms"), entry.msecsSinceEpoch);
    // "ms" keeps the epoch milliseconds as they are; "time" gives the same instant in ISO form in
    // UTC, so it does not depend on the local zone the text form uses.
    o.insert(QStringLiteral("time"), QDateTime::fromMSecsSinceEpoch(entry.msecsSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("dir"), entry.direction == TrafficDirection::Tx ? QStringLiteral("tx") : QStringLiteral("rx"));
    o.insert(QStringLiteral("kind"), entry.frame ? QStringLiteral("frame") : QStringLiteral("raw"));
    o.insert(QStringLiteral("link"), entry.link);
    // Only the field that belongs to the addressing mode is written, so a script reads
    // "addressing" first to know whether "id" or "serial" is present.
    switch (entry.addressing.mode) {
    case AddressMode::None:
        o.insert(QStringLiteral("addressing"), QStringLiteral("none"));
        break;
    case AddressMode::ById:
        o.insert(QStringLiteral("addressing"), QStringLiteral("id"));
        o.insert(QStringLiteral("id"), entry.addressing.deviceId);
        break;
    case AddressMode::BySerial:
        o.insert(QStringLiteral("addressing"), QStringLiteral("serial"));
        o.insert(QStringLiteral("serial"), QStringLiteral("%1").arg(entry.addressing.serial, 8, 16, QLatin1Char('0')).toUpper());
        break;
    }
    // A missing command is an explicit null, so every object has a "command" key; "name" is empty
    // for a code that commandName does not name.
    if (entry.command) {
        o.insert(QStringLiteral("command"), *entry.command);
        o.insert(QStringLiteral("name"), commandName(*entry.command));
    } else {
        o.insert(QStringLiteral("command"), QJsonValue::Null);
    }
    // The "payload" and "crc" keys exist only for frames.
    if (entry.frame) {
        o.insert(QStringLiteral("payload"), payloadHex(entry));
        o.insert(QStringLiteral("crc"), crcKey(entry.crc));
    }
    o.insert(QStringLiteral("bytes"), bytesHex(entry));
    o.insert(QStringLiteral("outcome"), outcomeKey(entry.outcome));
    return o;
}

bool exportTraffic(const QList<TrafficEntry> &entries, const QString &path, TrafficExportForm form, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failure
    // leaves the existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    for (const TrafficEntry &entry : entries) {
        // Compact JSON contains no line breaks, so each object stays on its own line, as JSON
        // Lines needs.
        QByteArray line = form == TrafficExportForm::Text ? trafficLine(entry).toUtf8()
                                                          : QJsonDocument(trafficJson(entry)).toJson(QJsonDocument::Compact);
        line.append('\n');
        // A short write ends the loop early; what happens then is decided by commit() below.
        if (file.write(line) != line.size())
            break;
    }
    // error is optional: a null pointer means the caller wants only the boolean result.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace q3l
