#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>

#include "cardkeys.h"
#include "commandhost.h"
#include "widgets.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace q3l {

class CommandHost;
struct BlockAddress;
struct IdSectorSettings;

// The "M1/CPU" page: Mifare sector access and ID sector, CPU-card keys, NTAG blocks.
//
// The UHF and SID Card pages show copies of some of its groups. A copy is a two-way mirror of
// the group it copies (texts, positions, checks, list entries, masking, shown or hidden),
// named as the original plus a suffix, and its buttons run the handlers of this page, which
// read the controls here: what a copy shows is what they send.
class M1Page : public Page
{
    Q_OBJECT
public:
    // ntagPage: the NTAG inner page.
    M1Page(CommandHost &host, QWidget *ntagPage, QWidget *parent = nullptr);

    // Copies for other pages: the ID-sector group, the sector/block/key controls of the block
    // test group, the CPU card key group.
    QGroupBox *makeIdSectorCopy(QWidget *parent, const QString &suffix);
    QGroupBox *makeBlockKeyCopy(QWidget *parent, const QString &suffix);
    QGroupBox *makeCpuKeyCopy(QWidget *parent, const QString &suffix);

    void retranslate() override;

    QCoro::Task<> btnM1IDSectorClick();
    QCoro::Task<> btnGetM1IDSectorClick();
    QCoro::Task<> btnM1ReadClick();
    QCoro::Task<> btnM1WriteClick();
    QCoro::Task<> btnCpuKeySetClick();
    QCoro::Task<> btnCpuKeyGetClick();
    QCoro::Task<> btnSID2SetClick();
    QCoro::Task<> btnSID2GetClick();
    void chkEEPROMClick();
    void edM1KeyClick();
    void edCpuKeyClick();
    void edSIDKeyClick();
    void edSID2KeyClick();

    // The hidden APDU and Desfire pages: their buttons do nothing.
    void btnISO14443A_UIDClick() { }
    void btnSendRATSClick() { }
    void btnSendPPSClick() { }
    void btnAPDU_Cmd1Click() { }
    void btnAPDU_Cmd2Click() { }
    void btnAPDU_Cmd3Click() { }
    void btnSendAPDUClick() { }
    void btnReaderDesfireSelectClick() { }
    void btnReaderDesfireCmd1Click() { }
    void btnReaderDesfireCmd2Click() { }
    void btnReaderDesfireCmd3Click() { }
    void btnDesSetClick() { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct IdSectorControls {
        QGroupBox *group = nullptr;
        QCheckBox *chkM1Enabled = nullptr;
        QRadioButton *rbM1IDKeyA = nullptr;
        QRadioButton *rbM1IDKeyB = nullptr;
        QScrollBar *sbM1IDSector = nullptr;
        QScrollBar *sbM1IDBlock = nullptr;
        QScrollBar *sbM1IDStart = nullptr;
        QScrollBar *sbM1IDByte = nullptr;
        QCheckBox *chkM1Inv = nullptr;
        QComboBox *cmbM1IDKeyErr = nullptr;
        QLineEdit *edM1Key = nullptr;
    };
    struct BlockControls {
        QGroupBox *group = nullptr;
        QRadioButton *rbM1RWKeyA = nullptr;
        QRadioButton *rbM1RWKeyB = nullptr;
        QScrollBar *sbM1Sector = nullptr;
        QScrollBar *sbM1Block = nullptr;
        QCheckBox *chkEEPROM = nullptr;
        QLabel *lblM1RWKey = nullptr;
        QLineEdit *edM1RWKey = nullptr;
        QLineEdit *edM1Write = nullptr;
        QLineEdit *edM1Read = nullptr;
        QLabel *pnM1Uid = nullptr;
    };
    struct CpuKeyControls {
        QGroupBox *group = nullptr;
        QLineEdit *edCpuKey = nullptr;
        QLineEdit *edCpuAppId = nullptr;
        QLineEdit *edCpuFileId = nullptr;
        QLineEdit *edSIDKey = nullptr;
        QComboBox *cmbCpuKeyNo = nullptr;
    };

    IdSectorControls buildIdSector(QWidget *parent, const QString &suffix);
    BlockControls buildBlock(QWidget *parent, const QString &suffix, bool keysOnly);
    CpuKeyControls buildCpuKey(QWidget *parent, const QString &suffix);
    void buildSid2(QWidget *parent);
    void buildHiddenPages(QWidget *apdu, QWidget *desfire);
    QScrollBar *makeScrollBar(QWidget *parent, const QString &name, const QString &suffix, int max, int largeStep, int value);
    QLineEdit *makeKeyEdit(QWidget *parent, const QString &name, BuiltInKey key);

    // Copies: registers each control of copy that mirrors a control of original.
    void mirror(QWidget *original, QWidget *copy, const QString &suffix);
    QList<QWidget *> withCopies(QWidget *original) const;
    void setMaskedWithCopies(QLineEdit *edit, bool masked);
    void setShownWithCopies(QWidget *widget, bool shown);
    void showIdSector(const IdSectorSettings &stored);
    BlockAddress blockAddress() const;
    // Block read and write replies: the UID, then the block or "Authent fail!".
    ReplyCheck blockReplyCheck(bool showData);
    // A field's name in refusals: its label, and the group it sits in.
    QString fieldName(int labelText, int groupText) const;

    CommandHost &m_host;
    IdSectorControls m_id;
    BlockControls m_rw;
    CpuKeyControls m_cpu;
    QGroupBox *gbCPUSID2 = nullptr;
    QLineEdit *edSID2Key = nullptr;
    QLineEdit *edSID2End = nullptr;
    QComboBox *cmbSID2Mode = nullptr;

    QHash<QWidget *, QList<QWidget *>> m_copies; // original -> its copies
    QHash<QObject *, QLineEdit *> m_keyEditOf; // a key edit or copy -> the original key edit
};

} // namespace q3l
