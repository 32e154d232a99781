#pragma once

#include <QDialog>
#include <QList>

#include <QCoroTask>

#include "busscan.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace q3l {

class CommandHost;

// "Scan": finds the readers on the link of the window's active port page. Found readers are
// listed as they are found; a double click on one asks the window to connect to it.
class ScanDialog : public QDialog
{
    Q_OBJECT
public:
    ScanDialog(CommandHost &host, QWidget *parent = nullptr);

    BusScanner &scanner() { return m_scanner; }
    // The link to scan (the window's port page); over TCP only the ID range applies.
    void setLink(const LinkSettings &link);
    void retranslate();
    bool isScanning() const { return m_scanner.isRunning(); }
    void cancelScan() { m_scanner.cancel(); }
    const QList<ScanHit> &hits() const { return m_hits; }
    // The plan the controls describe; nullopt (and the reason in the status line) when they
    // do not describe one.
    std::optional<ScanPlan> plan();
    QString statusText() const;

    QCoro::Task<> btnScanStartClick();
    // A double click on a found reader: the scan stops, the dialog closes and the window
    // connects.
    QCoro::Task<> hitActivated(int row);

signals:
    void connectRequested(const q3l::ScanHit &hit);
    void scanFinished();

protected:
    void reject() override;

private:
    void addHit(const ScanHit &hit);
    void showProgress(int done, int total, const QString &lineSettings, int id);
    void showWorstCase();
    void setRunning(bool running);
    void setStatus(const QString &text);
    void showResult();
    QString text(int id) const;

    CommandHost &m_host;
    BusScanner m_scanner;
    LinkSettings m_link;
    QList<ScanHit> m_hits;
    bool m_closeAfterScan = false;
    std::optional<ScanResult> m_result; // of the last scan, for its status line

    QGroupBox *gbScanSpeeds;
    QList<QCheckBox *> m_speedBoxes;
    QLabel *lblScanParity;
    QComboBox *cmbScanParity;
    QLabel *lblScanTcp;
    QLabel *lblScanIdsFrom;
    QLineEdit *edScanFirstId;
    QLabel *lblScanIdsTo;
    QLineEdit *edScanLastId;
    QCheckBox *chkScanCrc;
    QLabel *lblScanWorstCase;
    QProgressBar *pbScan;
    QTableWidget *twScanHits;
    QLabel *lblScanStatus;
    QLabel *lblScanHint;
    QPushButton *btnScanStart;
    QPushButton *btnScanCancel;
    QPushButton *btnScanClose;
};

} // namespace q3l
