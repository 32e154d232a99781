#pragma once

#include <QGroupBox>

#include <QCoroTask>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace q3l {

class CommandHost;
struct CardTypeSettings;

// The "Card type" group of the Action page: which card families the reader reads and its
// same-card time. Incompatible high-frequency families are never ticked together, whether the
// user or a reply ticks them; four clicks on the group's own area reveal two test boxes.
class CardTypeGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit CardTypeGroup(CommandHost &host, QWidget *parent = nullptr);

    QCoro::Task<> btnSetMICTypeClick();
    QCoro::Task<> btnGetMICTypeClick();

    // Exclusion rules, run on every change of their boxes (by the user or by the program).
    // Rule A: at most one of "CHINA GUID", "CEPAS" and "14443B-UID".
    void chkHFCEPASClick();
    void chkHF14443BClick();
    void chkHFGUIDClick();
    // Rule B: never "CPU(SID)" together with "14443A-UID(4 Byte)".
    void chkHFCPUClick();
    void chkHF14443AClick();
    // A click on the group's own area (not on one of its controls).
    void gbCardTypeClick();
    int frameClicks() const { return m_frameClicks; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CardTypeSettings settingsFromControls(bool *ok);
    // Shows a block as the reader reported it; the success text (empty: "Command ok.").
    QString showSettings(const CardTypeSettings &settings);
    // Rule A for the box that just changed.
    void keepOnlyOf(QCheckBox *ticked);

    CommandHost &m_host;
    QTabWidget *pcCardType = nullptr;
    QCheckBox *chkHF14443A = nullptr;
    QCheckBox *chkHF14443A7B = nullptr;
    QCheckBox *chkM1Block = nullptr;
    QCheckBox *chkHFCPU = nullptr;
    QCheckBox *chkHF14443B = nullptr;
    QCheckBox *chkHFGUID = nullptr;
    QCheckBox *chkHFCEPAS = nullptr;
    QCheckBox *chk13MPower = nullptr;
    QComboBox *cmbLFType = nullptr;
    QCheckBox *chkLFPower = nullptr;
    QComboBox *cmbUHFType = nullptr;
    QLineEdit *edSameCard = nullptr;
    int m_frameClicks = 0; // never reset while the window lives
    bool m_framePressed = false;
};

} // namespace q3l
