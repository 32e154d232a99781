#pragma once

#include <cstdint>
#include <functional>

#include <QList>

#include <QCoroTask>

#include "callframe.h"
#include "widgets.h"

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace q3l {

class CommandHost;
class FieldReader;
class Transaction;

// The "ELEVATOR" page: elevator call frames, sent as a test or stored as the call mode.
class ElevatorPage : public Page
{
    Q_OBJECT
public:
    explicit ElevatorPage(CommandHost &host, QWidget *parent = nullptr);

    QCoro::Task<> btnEvSendTestOneClick();
    QCoro::Task<> btnEvSetOneClick();
    QCoro::Task<> btnEvSendTestMultClick();
    QCoro::Task<> btnEvSetMultClick();
    QCoro::Task<> btnGetEvClick();
    // Any floor box: the bitmap text follows the boxes.
    void chkEv1Click();
    void rbEl32FClick();
    void rbEl64FClick();

private:
    // A box of a frame field and how a refusal names it.
    struct FieldBox {
        QLineEdit *edit = nullptr;
        QString caption; // its label(s) as the page shows them
        int firstByte = 0; // place in the frame, told when the caption is not unique
        int lastByte = 0;
        bool captionRepeated = false;
    };
    // One tab: its field boxes in frame order, its wait box and its traffic boxes.
    struct CallTab {
        CallForm form = CallForm::SingleFloor;
        QWidget *page = nullptr;
        QList<FieldBox> fields;
        QLineEdit *wait = nullptr;
        QLineEdit *tx = nullptr;
        QLineEdit *rx = nullptr;
    };

    void buildTab(CallTab &tab, const QString &pageName, const QString &caption);
    // The lift size, the bitmap box and the floor boxes; returns the lift-size row.
    QHBoxLayout *buildFloors(QGridLayout *layout, int row);
    QLineEdit *fieldBox(CallTab &tab, QGridLayout *layout, int row, int column, int field);
    // Wait box and buttons (on actions, or a row of their own), then TX and RX.
    void buildTraffic(CallTab &tab, QGridLayout *layout, int row, QHBoxLayout *actions);

    LiftSize liftSize() const;
    LiftSize tabLiftSize(const CallTab &tab) const;
    void setLiftSize(LiftSize size);
    // The tab's frame from its boxes; empty after a refusal (kept by the reader).
    QByteArray readFrame(FieldReader &in, const CallTab &tab) const;
    QString refusalCaption(const FieldBox &box) const;
    void showFields(const CallTab &tab, const QList<QByteArray> &fields);
    void showStoredCall(const StoredCall &stored);

    QCoro::Task<> sendTest(CallTab &tab);
    QCoro::Task<> setMode(CallTab &tab);
    // The shape every button shares: open, TX text and an empty RX box, the pause, the
    // transaction, RX from reply byte rxFirst on, then fill (retrieve only) and the result.
    QCoro::Task<bool> runCall(QLineEdit *tx, QLineEdit *rx, std::uint16_t code, QByteArray payload, QString txText, int rxFirst,
        std::function<void(const Transaction &)> fill);

    CommandHost &m_host;
    QTabWidget *pcEv = nullptr;
    CallTab m_single;
    CallTab m_multi;
    QRadioButton *rbEl32F = nullptr;
    QRadioButton *rbEl64F = nullptr;
    QList<QCheckBox *> m_floorBoxes; // chkEv1 ... chkEv42
};

} // namespace q3l
