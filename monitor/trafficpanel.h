#pragma once

#include <QDockWidget>

#include "trafficexport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace q3l {

class TrafficModel;
class TrafficRecorder;

// The traffic panel: a dock below the pages that can be detached. Shows what the recorder
// holds, filtered by command and outcome; pausing freezes the view, not the recording.
class TrafficPanel : public QDockWidget
{
    Q_OBJECT
public:
    TrafficPanel(TrafficRecorder &recorder, QWidget *parent = nullptr);

    TrafficModel *model() const { return m_model; }
    void retranslate(int language);
    // Writes the rows shown to path; the outcome goes to the panel's status line.
    bool exportTo(const QString &path, TrafficExportForm form);
    // Takes over what was recorded (done by a timer while the panel is visible).
    void refresh();
    QString statusText() const;

    static constexpr int kRefreshMs = 200;

private:
    void exportWithDialog(TrafficExportForm form);
    void applyFilter();
    void fillCommandList();
    void fitColumns();
    void showCount();
    QString text(int id) const;

    TrafficRecorder &m_recorder;
    TrafficModel *m_model;
    QTableView *tvTraffic;
    QComboBox *cmbTrafficCommand;
    QComboBox *cmbTrafficOutcome;
    QLabel *lblTrafficCommand;
    QLabel *lblTrafficOutcome;
    QCheckBox *chkTrafficRecord;
    QCheckBox *chkTrafficPause;
    QPushButton *btnTrafficClear;
    QPushButton *btnTrafficExportText;
    QPushButton *btnTrafficExportJson;
    QLabel *lblTrafficStatus;
    QTimer *m_timer;
    int m_language = 0;
    QString m_lastMessage;
};

} // namespace q3l
