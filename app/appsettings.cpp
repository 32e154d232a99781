/*
 * Keeps the persistent settings either in an INI file the caller names or in the platform's
 * standard store, which openStore picks from m_iniPath on every access. load resets every field to
 * its start value and then overlays what the store holds. Each of the three save methods opens the
 * store, writes only its own keys, syncs and reports the store's status. readText reads single
 * keys on demand and leaves the fields alone.
 */
#include "appsettings.h"

#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace q3l {

namespace {
#ifdef Q_OS_WIN
const char *kRegistryKey = "HKEY_LOCAL_MACHINE\\Software\\TARVO\\Q3L_Tools";
#endif
} // namespace

AppSettings::AppSettings(QString iniPath)
    : m_iniPath(std::move(iniPath))
{ }

QString AppSettings::location() const
{
    // A given path wins; otherwise Windows returns the registry key path and other systems return
    // the file name that QSettings would use for the per-user INI store.
    if (!m_iniPath.isEmpty())
        return m_iniPath;
#ifdef Q_OS_WIN
    return QString::fromLatin1(kRegistryKey);
#else
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TARVO"), QStringLiteral("Q3L_Tools")).fileName();
#endif
}

// Makes a fresh store on each call, so every save or read sees what earlier syncs wrote; the
// returned pointer owns it, and destroying it ends the access.
static std::unique_ptr<QSettings> openStore(const QString &iniPath)
{
    if (!iniPath.isEmpty())
        return std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QString::fromLatin1(kRegistryKey), QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TARVO"), QStringLiteral("Q3L_Tools"));
#endif
}

bool AppSettings::storeExists() const
{
#ifdef Q_OS_WIN
    if (m_iniPath.isEmpty()) {
        // The key exists when its parent lists it, even with no values in it.
        QSettings parent(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\TARVO"), QSettings::NativeFormat);
        return parent.childGroups().contains(QStringLiteral("Q3L_Tools"), Qt::CaseInsensitive);
    }
#endif
    // For a file store, the file's existence decides; a missing file makes load keep its start
    // values and readText return its fallback.
    return QFileInfo::exists(location());
}

void AppSettings::load()
{
    *this = AppSettings(m_iniPath);
    if (!storeExists())
        return;
    const auto store = openStore(m_iniPath);
    // When the store cannot be read, the start values stay in place.
    if (store->status() != QSettings::NoError)
        return;

    auto readString = [&](const char *name, QString &target, const QString &fallback) {
        const QString key = QString::fromLatin1(name);
        target = store->contains(key) ? store->value(key).toString() : fallback;
    };
    readString("FirmwareFile", FirmwareFileName, QStringLiteral("Q3L.lab"));
    if (store->contains(QStringLiteral("TYPE"))) {
        bool ok = false;
        // Whitespace is trimmed before conversion, so " 1 " gives 1, while a word fails the
        // conversion.
        const int type = store->value(QStringLiteral("TYPE")).toString().trimmed().toInt(&ok);
        if (!ok)
            return; // not an integer: loading ends here, the rest keeps its start values
        LinkType = type;
    } else {
        LinkType = 0;
    }
    readString("ComBaudRate", ComBaudRate, QStringLiteral("19200,e,8,1"));
    readString("ComPortName", ComPortName, QStringLiteral("COM1"));
    readString("NetIP", NetIP, QStringLiteral("192.168.3.7"));
    readString("NetPort", NetPort, QStringLiteral("8887"));
    if (store->contains(QStringLiteral("LanguageFlag"))) {
        LanguageName = store->value(QStringLiteral("LanguageFlag")).toString();
        LanguageIndex = 0;
        // Any name other than the two listed maps to index 0, and LanguageName keeps the stored
        // text as it is.
        if (LanguageName == QLatin1String("ChineseGB"))
            LanguageIndex = 1;
        else if (LanguageName == QLatin1String("ChineseBIG5"))
            LanguageIndex = 2;
    } else {
        LanguageName = QStringLiteral("English");
        LanguageIndex = 0;
    }
}

QString AppSettings::readText(const QString &key, const QString &fallback) const
{
    if (!storeExists())
        return fallback;
    const auto store = openStore(m_iniPath);
    if (store->status() != QSettings::NoError || !store->contains(key))
        return fallback;
    return store->value(key).toString();
}

bool AppSettings::saveLinkSettings()
{
    const auto store = openStore(m_iniPath);
    // Any nonzero link type is stored as 1.
    store->setValue(QStringLiteral("TYPE"), LinkType != 0 ? 1 : 0);
    store->setValue(QStringLiteral("NetPort"), NetPort);
    store->setValue(QStringLiteral("NetIP"), NetIP);
    store->setValue(QStringLiteral("ComBaudRate"), ComBaudRate);
    store->setValue(QStringLiteral("ComPortName"), ComPortName);
    store->sync();
    // The status after sync tells whether the writes reached the store; the fields stay as they
    // are either way.
    return store->status() == QSettings::NoError;
}

bool AppSettings::saveLanguageFlag()
{
    const auto store = openStore(m_iniPath);
    store->setValue(QStringLiteral("LanguageFlag"), LanguageName);
    store->sync();
    return store->status() == QSettings::NoError;
}

bool AppSettings::saveFirmwareFileSetting()
{
    const auto store = openStore(m_iniPath);
    store->setValue(QStringLiteral("FirmwareFile"), FirmwareFileName);
    store->sync();
    return store->status() == QSettings::NoError;
}

} // namespace q3l
