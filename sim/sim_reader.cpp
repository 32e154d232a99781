/*
 * Simulates a reader's I/O commands: three 8-byte settings, the digital input and output state,
 * and the card poll that replays scripted card or key reads. Handlers keep their state in
 * reader.io, which startReaderIo fills at power-up from the options. applyReaderIoOptions turns
 * --inputs, --outputs, the collected --card texts and the --key values into ScriptedRead entries,
 * each tied to one poll number. addReaderIoHandlers uses emplace, so an entry already in the table
 * for one of these commands stays in place.
 */
#include "sim_reader.h"

#include <algorithm>

#include <QCommandLineParser>

#include "bytes.h"
#include "readerlogic.h"

namespace q3l::sim {

namespace {

using q3l::appendU16;

// An 8-byte setting: read with an empty payload, written with a full one; a request of
// another length gets a bare acknowledge and changes nothing.
std::optional<QByteArray> setting(QByteArray &stored, const QByteArray &payload)
{
    if (payload.isEmpty())
        return stored;
    if (payload.size() != kDefaultSettingLength)
        return QByteArray();
    stored = payload;
    return stored;
}

std::optional<QByteArray> autoSend(HandlerContext &context)
{
    return setting(context.reader.io.autoSend, context.request.payload);
}

std::optional<QByteArray> outputInterface(HandlerContext &context)
{
    return setting(context.reader.io.outputInterface, context.request.payload);
}

std::optional<QByteArray> ioConfig(HandlerContext &context)
{
    return setting(context.reader.io.ioConfig, context.request.payload);
}

// Command 0x1001: an empty request reads, 8 bytes switch the outputs of bytes 2-3.
std::optional<QByteArray> ioState(HandlerContext &context)
{
    ReaderIoState &io = context.reader.io;
    const QByteArray &payload = context.request.payload;
    // A write replaces only the output mask; bytes 0-1 and 4-7 of the request are ignored, and the
    // inputs never change here.
    if (!payload.isEmpty()) {
        if (payload.size() != kDefaultSettingLength)
            return QByteArray();
        io.outputs = readU16(reinterpret_cast<const std::uint8_t *>(payload.constData()), 2);
    }
    // Reply: inputs (2), outputs (2), four zeros.
    QByteArray out;
    appendU16(out, io.inputs);
    appendU16(out, io.outputs);
    out.append(4, '\0');
    return out;
}

// Command 0x0101: the status fields, and a scripted card or key once on its poll.
std::optional<QByteArray> cardRead(HandlerContext &context)
{
    const ReaderIoState &io = context.reader.io;
    // The poll number is the reader's count for kCmdCardRead; a scripted read fires only when its
    // at=N equals that count, so it is reported on a single poll.
    const std::uint64_t poll = context.reader.countOf(kCmdCardRead);
    const ScriptedRead *read = nullptr;
    for (const ScriptedRead &r : context.options.io.reads) {
        if (r.atPoll == poll)
            read = &r;
    }
    // Reply: type, flag, inputs and outputs at 2 bytes each, then the scripted read's data on its
    // poll; on other polls type and flag are zero and no data follows.
    QByteArray out;
    appendU16(out, read ? read->type : 0);
    appendU16(out, read ? read->flag : 0);
    appendU16(out, io.inputs);
    appendU16(out, io.outputs);
    if (read)
        out.append(read->data);
    return out;
}

bool parseHexWord(const QString &text, std::uint16_t *value)
{
    bool ok = false;
    const uint v = text.toUInt(&ok, 16);
    // The 4-digit limit keeps the value in 16 bits: FFFF passes, 10000 fails, and an empty text
    // fails.
    if (!ok || text.isEmpty() || text.size() > 4)
        return false;
    *value = static_cast<std::uint16_t>(v);
    return true;
}

// The options after the first comma: "at=N", and for cards "type=HHHH" and "flag=HHHH".
bool parseReadOptions(const QStringList &parts, bool card, ScriptedRead *read, QString *error)
{
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = eq < 0 ? QString() : part.mid(eq + 1).trimmed();
        // A part needs a key before '=': at, or for cards type and flag; =5 or a bare at fail.
        bool ok = eq > 0;
        if (ok && key == QLatin1String("at")) {
            const qulonglong n = value.toULongLong(&ok, 10);
            // N must be 1 or more, so at=0 is rejected.
            ok = ok && n >= 1;
            read->atPoll = n;
        } else if (ok && card && key == QLatin1String("type")) {
            ok = parseHexWord(value, &read->type);
        } else if (ok && card && key == QLatin1String("flag")) {
            ok = parseHexWord(value, &read->flag);
        } else {
            ok = false;
        }
        if (!ok) {
            *error = QStringLiteral("\"%1\" is not %2")
                         .arg(part, card ? QStringLiteral("at=N (N from 1), type=HHHH or flag=HHHH") : QStringLiteral("at=N (N from 1)"));
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray defaultAutoSend()
{
    return QByteArray::fromHex("0000000A00000000");
}

QByteArray defaultOutputInterface()
{
    return QByteArray::fromHex("021A400000000000");
}

bool parseScriptedCard(const QString &text, ScriptedRead *read, QString *error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    const QString uid = parts.front().trimmed();
    bool ok = false;
    const qulonglong value = uid.toULongLong(&ok, 16);
    if (!ok || uid.isEmpty() || uid.size() > 16) {
        *error = QStringLiteral(
            "--card \"%1\": \"%2\" is not a card kind (m1, ntag, phone, cpu, none) or a UID of up to 16 hexadecimal digits")
                     .arg(text, uid);
        return false;
    }
    ScriptedRead r;
    // Stored as 8 bytes, least significant first: 1A2B gives 2B 1A followed by six zeros.
    for (int i = 0; i < 8; ++i)
        r.data.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    if (!parseReadOptions(parts, true, &r, error)) {
        *error = QStringLiteral("--card \"%1\": %2").arg(text, *error);
        return false;
    }
    *read = r;
    return true;
}

bool parseScriptedKey(const QString &text, ScriptedRead *read, QString *error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    // The key text is not trimmed, so surrounding spaces count toward the 16 characters.
    const QString keys = parts.front();
    const bool printable = std::all_of(keys.cbegin(), keys.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
    if (keys.isEmpty() || keys.size() > 16 || !printable) {
        *error = QStringLiteral("--key \"%1\": \"%2\" is not 1 to 16 printable ASCII characters").arg(text, keys);
        return false;
    }
    ScriptedRead r;
    // Key entries use type 0x1000. Up to 8 characters pad to 8 bytes and 9 to 16 pad to 16, so
    // ABCDEFGHI gets seven zeros.
    r.type = 0x1000;
    r.data = keys.toLatin1();
    r.data.append((keys.size() <= 8 ? 8 : 16) - keys.size(), '\0');
    if (!parseReadOptions(parts, false, &r, error)) {
        *error = QStringLiteral("--key \"%1\": %2").arg(text, *error);
        return false;
    }
    *read = r;
    return true;
}

void addReaderIoHandlers(HandlerTable &table)
{
    table.emplace(kCmdAutoSend, autoSend);
    table.emplace(kCmdOutputInterface, outputInterface);
    table.emplace(kCmdIoConfig, ioConfig);
    table.emplace(kCmdIoState, ioState);
    table.emplace(kCmdCardRead, cardRead);
}

void startReaderIo(Reader &reader, const BusOptions &options)
{
    // Power-up sets the three settings to their defaults and the input and output masks to the
    // option values.
    reader.io.autoSend = defaultAutoSend();
    reader.io.outputInterface = defaultOutputInterface();
    reader.io.ioConfig = QByteArray(kDefaultSettingLength, '\0');
    reader.io.inputs = options.io.inputs;
    reader.io.outputs = options.io.outputs;
}

void addReaderIoOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        { QStringLiteral("key"),
            QStringLiteral(
                "A key entry the reader reports once, on its N-th card poll (default 1): TEXT[,at=N], up to 16 characters. Repeatable."),
            QStringLiteral("KEY") },
        { QStringLiteral("inputs"), QStringLiteral("State of the digital inputs, a hexadecimal mask (default 0000)."),
            QStringLiteral("HEX") },
        { QStringLiteral("outputs"), QStringLiteral("State of the digital outputs at power-up, a hexadecimal mask (default 0000)."),
            QStringLiteral("HEX") },
    });
}

bool applyReaderIoOptions(const QCommandLineParser &parser, BusOptions &options, QString *error)
{
    ReaderIoOptions &io = options.io;
    for (const char *name : { "inputs", "outputs" }) {
        const QString option = QString::fromLatin1(name);
        if (!parser.isSet(option))
            continue;
        // Accepts an optional 0x or 0X prefix, so --inputs 0x00FF and --inputs 00ff both give
        // 0x00FF.
        QString text = parser.value(option).trimmed();
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            text = text.mid(2);
        std::uint16_t mask = 0;
        if (!parseHexWord(text, &mask)) {
            *error = QStringLiteral("--%1 \"%2\" is not a hexadecimal mask of up to 4 digits").arg(option, parser.value(option));
            return false;
        }
        (option == QLatin1String("inputs") ? io.inputs : io.outputs) = mask;
    }
    // Card reads with a UID arrive here from --card; key entries from --key.
    for (const QString &text : options.scriptedReads) {
        // Card reads are appended before key reads, and the first text that fails stops parsing
        // with its error.
        ScriptedRead read;
        if (!parseScriptedCard(text, &read, error))
            return false;
        io.reads.push_back(read);
    }
    for (const QString &text : parser.values(QStringLiteral("key"))) {
        ScriptedRead read;
        if (!parseScriptedKey(text, &read, error))
            return false;
        io.reads.push_back(read);
    }
    // Each poll may carry one scripted read only; two with the same at=N are rejected, whether
    // they are cards, keys or one of each.
    for (std::size_t i = 0; i < io.reads.size(); ++i) {
        for (std::size_t j = i + 1; j < io.reads.size(); ++j) {
            if (io.reads[i].atPoll == io.reads[j].atPoll) {
                *error = QStringLiteral("two scripted reads on poll %1: give each its own at=N").arg(io.reads[i].atPoll);
                return false;
            }
        }
    }
    return true;
}

} // namespace q3l::sim
