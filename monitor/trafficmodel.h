#pragma once

#include <deque>
#include <set>

#include <QAbstractTableModel>
#include <QList>

#include "trafficrecorder.h"

namespace q3l {

// The rows of the traffic panel: the recorder's entries that pass the filter, taken over on
// refresh() (not while paused), at most the recorder's capacity.
class TrafficModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColTime, ColDirection, ColLink, ColAddress, ColCommand, ColCrc, ColOutcome, ColPayload, ColumnCount };

    explicit TrafficModel(TrafficRecorder &recorder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Takes over what the recorder has added since the last refresh.
    void refresh();
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    void setFilter(const TrafficFilter &filter);
    const TrafficFilter &filter() const { return m_filter; }
    // Empties the recorder and the rows.
    void clear();
    void setLanguage(int language);

    const QList<TrafficEntry> &rows() const { return m_rows; }
    // Commands seen so far, for the filter list.
    const std::set<std::uint16_t> &commandsSeen() const { return m_commands; }
    QString outcomeCaption(TrafficOutcome outcome) const;

signals:
    void commandsSeenChanged();

private:
    QString text(int id) const;
    void trim();

    TrafficRecorder &m_recorder;
    std::deque<TrafficEntry> m_taken; // everything taken over (the filter picks from these)
    QList<TrafficEntry> m_rows;
    quint64 m_next = 0;
    bool m_paused = false;
    TrafficFilter m_filter;
    std::set<std::uint16_t> m_commands;
    int m_language = 0;
};

} // namespace q3l
