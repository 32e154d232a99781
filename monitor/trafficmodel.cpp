/*
 * A table model over the traffic entries that a TrafficRecorder holds. refresh() pulls the entries
 * added since the last sequence number it saw, keeps each of them in m_taken and appends the ones
 * the filter matches to m_rows; setFilter rebuilds m_rows from m_taken, so changing the filter
 * never needs the recorder. Both lists are trimmed to the recorder's capacity. Captions come from
 * the text table in the language set by setLanguage.
 */
#include "trafficmodel.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>

#include "monitortexts.h"
#include "texttable.h"
#include "trafficexport.h"

namespace q3l {

TrafficModel::TrafficModel(TrafficRecorder &recorder, QObject *parent)
    : QAbstractTableModel(parent)
    , m_recorder(recorder)
{ }

QString TrafficModel::text(int id) const
{
    return TextTable::instance().text(id, m_language);
}

void TrafficModel::setLanguage(int language)
{
    m_language = language;
    // The headers and some cell texts (outcome, "raw", CRC) depend on the language, so both the
    // headers and every cell are announced as changed.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, ColumnCount - 1));
}

int TrafficModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TrafficModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TrafficModel::outcomeCaption(TrafficOutcome outcome) const
{
    // Outcome captions are consecutive text ids starting at TextOutcomeOk, in TrafficOutcome
    // order: outcome value 2 reads id 1720.
    return text(TextOutcomeOk + static_cast<int>(outcome));
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QVariant();
    // Column n reads id TextColumnTime + n, so the Column enum order must match the order of the
    // text ids.
    return text(TextColumnTime + section);
}

QVariant TrafficModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const TrafficEntry &entry = m_rows.at(index.row());
    // The tooltip shows all bytes, so a payload cut off by the column width can still be read
    // whole.
    if (role == Qt::ToolTipRole)
        return bytesHex(entry);
    if (role == Qt::ForegroundRole) {
        if (entry.outcome != TrafficOutcome::Ok)
            return QBrush(entry.frame ? QColor(0xC0, 0x00, 0x00) : QColor(0x80, 0x50, 0x00));
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case ColTime:
        return QDateTime::fromMSecsSinceEpoch(entry.msecsSinceEpoch).toString(QStringLiteral("HH:mm:ss.zzz"));
    case ColDirection: {
        const QString direction = entry.direction == TrafficDirection::Tx ? QStringLiteral("TX") : QStringLiteral("RX");
        return entry.frame ? direction : direction + QLatin1Char(' ') + text(TextRaw);
    }
    case ColLink:
        return entry.link;
    case ColAddress:
        return entry.frame ? addressText(entry.addressing) : QString();
    case ColCommand:
        return commandText(entry.command);
    case ColPayload:
        // Raw entries have no payload span, so this column shows all their bytes.
        return entry.frame ? payloadHex(entry) : bytesHex(entry);
    case ColCrc:
        if (!entry.frame || entry.crc == CrcState::None)
            return QStringLiteral("-");
        // A matching CRC reuses the "ok" outcome text.
        return entry.crc == CrcState::Ok ? text(TextOutcomeOk) : text(TextCrcBad);
    case ColOutcome:
        return outcomeCaption(entry.outcome);
    default:
        break;
    }
    return QVariant();
}

void TrafficModel::refresh()
{
    // While paused, m_next does not move, so unpausing takes over everything recorded in the
    // meantime that the recorder still holds.
    if (m_paused)
        return;
    if (m_recorder.nextSequence() == m_next)
        return;
    // entriesFrom clamps to the oldest entry kept, so entries the ring overwrote in the meantime
    // are skipped without error.
    const QList<TrafficEntry> fresh = m_recorder.entriesFrom(m_next);
    m_next = m_recorder.nextSequence();
    QList<TrafficEntry> shown;
    bool newCommand = false;
    for (const TrafficEntry &entry : fresh) {
        // Every new entry is kept, whether it matches or not, so a later change of filter can show
        // it.
        m_taken.push_back(entry);
        // set::insert returns second == true only for a code not seen before, so the signal fires
        // only when the list of codes grows.
        if (entry.command && m_commands.insert(*entry.command).second)
            newCommand = true;
        if (m_filter.matches(entry))
            shown.append(entry);
    }
    if (!shown.isEmpty()) {
        const int first = static_cast<int>(m_rows.size());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(shown.size()) - 1);
        m_rows.append(shown);
        endInsertRows();
    }
    // Trimming comes after the insert, so the view briefly holds more than capacity rows and then
    // loses the oldest ones from the top.
    trim();
    if (newCommand)
        emit commandsSeenChanged();
}

void TrafficModel::trim()
{
    const auto capacity = static_cast<std::size_t>(m_recorder.capacity());
    while (m_taken.size() > capacity)
        m_taken.pop_front();
    // For example, with capacity 1000 and 1003 rows, rows 0 to 2 are removed in one block.
    const int excess = static_cast<int>(m_rows.size()) - m_recorder.capacity();
    if (excess > 0) {
        beginRemoveRows(QModelIndex(), 0, excess - 1);
        m_rows.remove(0, excess);
        endRemoveRows();
    }
}

void TrafficModel::setPaused(bool paused)
{
    m_paused = paused;
    // Unpausing catches up at once instead of waiting for the next timer tick.
    if (!paused)
        refresh();
}

void TrafficModel::setFilter(const TrafficFilter &filter)
{
    m_filter = filter;
    // A filter change rebuilds every row from m_taken inside one full reset.
    beginResetModel();
    m_rows.clear();
    for (const TrafficEntry &entry : m_taken) {
        if (m_filter.matches(entry))
            m_rows.append(entry);
    }
    endResetModel();
}

void TrafficModel::clear()
{
    // The recorder keeps its sequence counter on clear, so m_next taken from it lines up exactly
    // with the next entry recorded.
    m_recorder.clear();
    beginResetModel();
    m_taken.clear();
    m_rows.clear();
    m_next = m_recorder.nextSequence();
    endResetModel();
}

} // namespace q3l
