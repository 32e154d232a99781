#pragma once

#include <QCoroTask>

#include "widgets.h"

class QComboBox;
class QLineEdit;

namespace q3l {

class CommandHost;
struct ExciterPreset;
struct ExciterSettings;

// The "EXCITER" page: exciter settings, presets, synchronisation and area ID.
class ExciterPage : public Page
{
    Q_OBJECT
public:
    explicit ExciterPage(CommandHost &host, QWidget *parent = nullptr);
    void retranslate() override;

    QCoro::Task<> btnSetExciterClick();
    QCoro::Task<> btnGetExciterClick();
    // The presets: pair site exciter 1 and 2, four-exciter site 1 to 4.
    QCoro::Task<> btnSetExciter21Click();
    QCoro::Task<> btnSetExciter22Click();
    QCoro::Task<> btnSetExciter41Click();
    QCoro::Task<> btnSetExciter42Click();
    QCoro::Task<> btnSetExciter43Click();
    QCoro::Task<> btnSetExciter44Click();
    QCoro::Task<> btnExciterSyncClick();
    QCoro::Task<> btnSetExIDClick();
    QCoro::Task<> btnGetExIDClick();

private:
    QCoro::Task<> setPreset(ExciterPreset preset);
    // Sends the settings (or asks for them with an empty payload) and shows the reply.
    QCoro::Task<> exchangeSettings(QByteArray payload);
    QCoro::Task<> exchangeArea(QByteArray payload);
    void showExciter(const ExciterSettings &settings);

    CommandHost &m_host;
    QComboBox *cmbExciterMode = nullptr;
    QLineEdit *edExciterDelay = nullptr;
    QLineEdit *edExciterLoop = nullptr;
    QLineEdit *edExciterPower = nullptr;
    QLineEdit *edExID = nullptr;
};

} // namespace q3l
