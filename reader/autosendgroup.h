#pragma once

#include <cstdint>

#include <QGroupBox>
#include <QList>

#include <QCoroTask>

class QCheckBox;
class QLineEdit;

namespace q3l {

class CommandHost;
struct AutoSendMode;

// The "Auto send" group of the Common page: what the reader sends by itself when a card is read.
class AutoSendGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit AutoSendGroup(CommandHost &host, QWidget *parent = nullptr);

    QCoro::Task<> btnSetAutoModeClick();
    QCoro::Task<> btnGetAutoModeClick();
    // Presets: fill the controls only.
    void btnAutoQ2Click();
    void btnAutoQ1Click();

private:
    struct FlagBox {
        QCheckBox *box;
        std::uint16_t flag;
    };

    void showAutoSend(const AutoSendMode &mode);

    CommandHost &m_host;
    QList<FlagBox> m_flags;
    QLineEdit *edAutoModeDelay = nullptr;
    QLineEdit *edAutoHeartbeat = nullptr;
};

} // namespace q3l
