#pragma once

#include <QString>

#include "transport.h"

namespace q3l {

// The settings kept between runs: link type and parameters, language and firmware file.
// Stored under organisation "TARVO", application "Q3L_Tools": in the registry on Windows
// (HKEY_LOCAL_MACHINE\Software\TARVO\Q3L_Tools), in a per-user INI file elsewhere.
// They are read once at start-up and written only after a connect that identified a reader,
// after a language change and after a firmware file was chosen.
class AppSettings
{
public:
    // An empty path means the standard location; tests and the demo run pass their own file.
    explicit AppSettings(QString iniPath = QString());

    QString FirmwareFileName = QStringLiteral("Q3L.lab");
    int LinkType = 0; // 0 serial, anything else TCP
    QString ComBaudRate = QStringLiteral("19200,e,8,1");
    QString ComPortName = QStringLiteral("COM5");
    QString NetIP = QStringLiteral("192.168.3.7");
    QString NetPort = QStringLiteral("8887");
    QString LanguageName = QStringLiteral("English");
    int LanguageIndex = 0;

    // The link to open: TCP when useTcp, else the serial port (LinkType says what was stored).
    LinkSettings linkSettings(bool useTcp) const { return LinkSettings { useTcp, ComPortName, ComBaudRate, NetIP, NetPort }; }

    // Start values, then whatever the store holds; a value that cannot be read ends loading there.
    void load();
    bool saveLinkSettings();
    bool saveLanguageFlag();
    bool saveFirmwareFileSetting();

    QString location() const;
    // A value the tool reads but never writes (codes and keys moved out of the program);
    // fallback when the store does not hold it.
    QString readText(const QString &key, const QString &fallback) const;

private:
    bool storeExists() const;

    QString m_iniPath;
};

} // namespace q3l
