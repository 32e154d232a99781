/*
 * Decodes the reader's identity reply, formats identity values for the status panel and decides
 * which pages and group boxes the window shows for a model code. A fixed table maps each model
 * code to names and to a string of single-letter keys, and nameForKey turns each key into a
 * control name. pageVisibilityFor first hides a common set, then shows the table's keys, then
 * derives dependent controls from the state built so far. It returns the ordered list of show and
 * hide steps.
 */
#include "identity.h"

#include "bytes.h"

#include <QHash>
#include <QSet>

#include <array>

namespace q3l {

namespace {

// clang-format off
constexpr std::array<ModelRow, 48> kModels = {{
    {0x8101, "VN11-A5", "TVVN11-A5", "RTIQMK", -1},
    {0x8102, "VN11-B5", "TVVN11-B5", "RTIQLK", -1},
    {0x8103, "VN11-C5", "TVVN11-C5", "RTIQUK", -1},
    {0x8111, "VN31-A5", "TVVN31-A5", "RTIQMK", -1},
    {0x8113, "VN31-D5", "TVVN31-D5", "RIQKN", -1},
    {0x8115, "VN31N-E6", "TVVN31N-E6", "RTIQMK", -1},
    {0x8121, "VN51-A5", "TVVN51-A5", "RTIQMK", -1},
    {0x8131, "VN21-A5", "TVVN21-A5", "RTIQMK", -1},
    {0x8132, "VN21-B5", "TVVN21-B5", "RTIQLK", -1},
    {0x8133, "VN44-A5", "TVVN44-A5", "RTIQMK", -1},
    {0x0104, "PXVN44-E5", "PXVN44-E5", "RTIQMK", -1},
    {0x8134, "VN44-B5", "TVVN44-B5", "RTIQLK", -1},
    {0x8135, "VN21-NA5", "TVVN21-NA5", "RTIQMKN", -1},
    {0x8136, "VN21-NB5", "TVVN21-NB5", "RTIQLKN", -1},
    {0x8137, "VN21-K5", "TVVN21-K5", "RIQK", -1},
    {0x8151, "VN52-A5", "TVVN52-A5", "RTIQMK", -1},
    {0x8152, "VN52-B5", "TVVN52-B5", "RTIQLK", -1},
    {0x8153, "VN53-A5", "TVVN53-A5", "RTIQMK", -1},
    {0x8154, "VN53-B5", "TVVN53-B5", "RTIQLK", -1},
    {0x8161, "VN55-A5", "TVVN55-A5", "RTIQMK", -1},
    {0x8162, "VN55-B5", "TVVN55-B5", "RTIQLK", -1},
    {0x8163, "VN56-A5", "TVVN56-A5", "RTIQMK", -1},
    {0x8164, "VN56-B5", "TVVN56-B5", "RTIQLK", -1},
    {0x8141, "VN42-A5", "TVVN42-A5", "RTIQMKS", -1},
    {0x0122, "PXVN42-E5", "PXVN42-E5", "RTIQMKS", -1},
    {0x8142, "VN42-B5", "TVVN42-B5", "RTIQLKS", -1},
    {0x8171, "VN61-A5", "TVVN61-A5", "RTIQMKS", -1},
    {0x8172, "VN61-B5", "TVVN61-B5", "RTIQLKS", -1},
    {0x8211, "VN71-A5", "TVQ23-A5", "RTQMK", -1},
    {0x8212, "VN71-B5", "TVQ23-B5", "RTQLK", -1},
    {0x8213, "VN72-A5", "TVQ22-A5", "RTQMK", -1},
    {0x8214, "VN72-B5", "TVQ22-B5", "RTQLK", -1},
    {0x8221, "VN73-A5", "TVQ25-A5", "RTQMK", -1},
    {0x8222, "VN73-B5", "TVQ25-B5", "RTQLK", -1},
    {0x8231, "VN75-A5", "VN75-A5", "RTQMKS", -1},
    {0x8311, "VN81-1", "VN81-1", "RQKW", 2},
    {0x8312, "VN81-2", "VN81-2", "RQKWw", 4},
    {0x8313, "VN82-16", "VN82-16", "RQ", 16},
    {0x8315, "VN81-1D", "VN81-1D", "RQKWw", 4},
    {0x8316, "VN83-1M", "VN83-1M", "RQKW", 2},
    {0x0105, "VN91-X5", "TVVN91-X5", "RQX", 0},
    {0x8511, "VN95P-U", "VN95P-U", "RQKS", 4},
    {0x8512, "VN95P-A", "VN95P-A", "RQKS", 4},
    {0x8521, "VN95C-U", "VN95C-U", "RQKS", 8},
    {0x8522, "VN95C-A", "VN95C-A", "RQKS", 8},
    {0x8531, "VN95M-U", "VN95M-U", "RQK", 2},
    {0x8532, "VN95M-A", "VN95M-A", "RQE", 2},
    {0x8581, "VN95KEY", "VN95KEY", "RQK", 4},
}};
// clang-format on

const char *nameForKey(char key)
{
    // Case matters: 'W' and 'w' name different controls. A letter without a case gives nullptr and
    // is skipped by pageVisibilityFor.
    switch (key) {
    case 'R':
        return "tsReader";
    case 'T':
        return "gbCardType";
    case 'I':
        return "gbInterface";
    case 'Q':
        return "gbCardTest";
    case 'M':
        return "tsM1";
    case 'L':
        return "tsCardTypeLF";
    case 'U':
        return "tsUHF";
    case 'K':
        return "tsKeyLcd";
    case 'N':
        return "tsNReader";
    case 'S':
        return "tsMessage";
    case 'W':
        return "tsWie";
    case 'w':
        return "gbWieID";
    case 'X':
        return "tsExciter";
    case 'E':
        return "tsElevator";
    default:
        return nullptr;
    }
}

} // namespace

std::optional<IdentityReply> decodeIdentity(const std::uint8_t *reply, int count)
{
    IdentityReply id;
    // A 15-byte reply is the short form, with the model at offset 7, the serial at 9 and the
    // device id at 13; version and PID/CID are not set here.
    if (count == 15) {
        id.modelCode = readU16(reply, 7);
        id.serial = readU32(reply, 9);
        id.deviceId = readU16(reply, 13);
        return id;
    }
    // A 23-byte reply is the long form, with the version at 11, the serial at 15 and PID/CID at
    // 19; bytes 13 and 14 are not read. Any other count gives nullopt.
    if (count == 23) {
        id.longForm = true;
        id.modelCode = readU16(reply, 7);
        id.deviceId = readU16(reply, 9);
        id.version = readU16(reply, 11);
        id.serial = readU32(reply, 15);
        id.pidCid = readU32(reply, 19);
        return id;
    }
    return std::nullopt;
}

QString modelPanelText(quint16 modelCode)
{
    // Four upper-case hex digits: model 0x0104 gives MODEL:0104.
    return QStringLiteral("MODEL:%1").arg(modelCode, 4, 16, QLatin1Char('0')).toUpper();
}

QString versionPanelText(const IdentityReply &identity, quint16 version)
{
    // The version comes from the parameter, not from identity, and is added only for the long
    // form; a serial of 0x1A2B with id 7 gives "S/N:00001A2B  ID:7".
    QString text = QStringLiteral("S/N:%1  ID:%2").arg(cmdSnText(identity.serial)).arg(identity.deviceId);
    if (identity.longForm)
        text += QStringLiteral("  VER:%1").arg(QStringLiteral("%1").arg(version, 4, 16, QLatin1Char('0')).toUpper());
    return text;
}

QString pidCidPanelText(quint32 pidCid)
{
    return QStringLiteral("PID/CID:%1").arg(cmdSnText(pidCid));
}

QString cmdIdText(quint16 deviceId)
{
    // The device id as four zero-padded decimal digits: 7 gives 0007.
    return QStringLiteral("%1").arg(deviceId, 4, 10, QLatin1Char('0'));
}

QString cmdSnText(quint32 serial)
{
    // Eight upper-case hex digits: 0x1A2B gives 00001A2B.
    return QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QString> decodeDeviceName(const std::uint8_t *reply, int count, ReaderCodePage codePage)
{
    // Only the 23-byte reply carries a name, read as 12 bytes from offset 7 in the given code
    // page.
    if (count != 23)
        return std::nullopt;
    const QString name = decodeReaderText(reply + 7, 12, ReaderTextForm { false, codePage }).trimmed();
    // A name shorter than four characters after trimming, or a first byte of 0xFF, counts as no
    // name.
    if (name.size() < 4 || reply[7] == 0xFF)
        return std::nullopt;
    return name;
}

const ModelRow *findModel(quint16 code)
{
    // A linear search in which the first row with the code wins.
    for (const ModelRow &row : kModels) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

int modelCount()
{
    return static_cast<int>(kModels.size());
}

QList<QPair<QString, bool>> pageVisibilityFor(quint16 modelCode)
{
    QList<QPair<QString, bool>> steps;
    QHash<QString, bool> state;
    // Each call appends a step and records the latest value for that name, so a later step
    // overrides an earlier one, both in the returned list and in the derived checks below.
    auto set = [&](const QString &name, bool shown) {
        steps.append({ name, shown });
        state.insert(name, shown);
    };
    static const char *const commonHide[]
        = { "tsReader", "gbCardType", "gbInterface", "gbCardTest", "tsKeyLcd", "gbDisplay", "tsMessage", "tsM1", "tsCardTypeM1", "tsUHF",
              "tsCardTypeUHF", "tsCardTypeLF", "tsNReader", "tsWie", "gbWieID", "tsExciter", "tsElevator", "tsSIDCard" };
    // Every call starts by hiding the whole model-dependent set and then shows tsDIDO, so each
    // model's result is built from the same starting state.
    for (const char *name : commonHide)
        set(QString::fromLatin1(name), false);
    set(QStringLiteral("tsDIDO"), true);

    if (const ModelRow *row = findModel(modelCode)) {
        // Walks the key string up to its terminator: 0x8312 with "RQKWw" shows tsReader,
        // gbCardTest, tsKeyLcd, tsWie and gbWieID.
        for (const char *key = row->shown; *key; ++key) {
            if (const char *name = nameForKey(*key))
                set(QString::fromLatin1(name), true);
        }
        // 0x8316 is the only model whose row hides tsDIDO again.
        if (modelCode == 0x8316)
            set(QStringLiteral("tsDIDO"), false);
    }

    // Dependent controls follow the state left by the table: a model with S shows the display,
    // display settings and font download boxes. An unknown code leaves everything hidden except
    // tsDIDO.
    const bool message = state.value(QStringLiteral("tsMessage"));
    set(QStringLiteral("gbDisplay"), message);
    set(QStringLiteral("gbDisplaySet"), message);
    set(QStringLiteral("gbFontDownload"), message);
    // M brings in the M1 card type and tsSIDCard pages, and U brings in the UHF card type page;
    // 0x8102 with "RTIQLK" has neither, so all three stay hidden.
    const bool m1 = state.value(QStringLiteral("tsM1"));
    set(QStringLiteral("tsCardTypeM1"), m1);
    set(QStringLiteral("tsSIDCard"), m1);
    set(QStringLiteral("tsCardTypeUHF"), state.value(QStringLiteral("tsUHF")));
    // Steps keep their order, so a name can appear more than once, and its last entry is its final
    // state.
    return steps;
}

} // namespace q3l
