// The text parsers: console hex, number fields, line settings, address and port. Whatever is
// typed, a value either converts completely or is refused, and what converts reads back the
// same when written out again.

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include "fields.h"
#include "fuzzcheck.h"
#include "transaction.h"
#include "transport.h"

using namespace q3l;

namespace {

// Only the ASCII digits and the letters a to f in either case count, so full-width or other
// Unicode digits are treated as foreign characters in consoleHex.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Whatever parseHexPayload accepts must hold every typed digit, in order, with blanks as the only
// separators, and what hexText writes back must parse to the same bytes.
void consoleHex(const QString &text)
{
    const auto payload = parseHexPayload(text);
    qsizetype digits = 0;
    bool foreign = false;
    // For "0a 1B" this counts 4 digits and nothing foreign, while "0x1B" is refused because of the
    // 'x'.
    for (QChar c : text) {
        if (isHexDigit(c))
            ++digits;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            foreign = true;
    }
    if (foreign)
        FUZZ_CHECK(!payload);
    if (payload) {
        // Every character landed in a byte, in order.
        FUZZ_CHECK(digits == 2 * payload->size());
        // toHex writes lower case, so the comparison ignores case: typed "0A 1b" matches "0a1b"
        // once its blanks are gone.
        FUZZ_CHECK(QString::fromLatin1(payload->toHex())
                       .compare(QString(text).remove(QLatin1Char(' ')).remove(QLatin1Char('\t')), Qt::CaseInsensitive)
            == 0);
        // hexText leaves a space after every byte, the last one included, so the parser must
        // accept a trailing blank.
        FUZZ_CHECK(parseHexPayload(hexText(*payload)) == payload);
    }
    const auto command = parseHexCommand(text);
    // A command is accepted exactly when the text is a valid payload of one or two bytes, such as
    // "12" or "12 34", and not when it is empty or three bytes long.
    FUZZ_CHECK(command.has_value() == (payload && (payload->size() == 1 || payload->size() == 2)));
}

void numbers(const QString &text, qint64 a, qint64 b)
{
    // The two fuzzed integers are ordered into a range, so the parsers also meet ranges where min
    // equals max and ranges that are wholly negative.
    const qint64 min = std::min(a, b);
    const qint64 max = std::max(a, b);
    if (const auto value = parseNumber(text, min, max)) {
        FUZZ_CHECK(*value >= min && *value <= max);
        FUZZ_CHECK(parseNumber(QString::number(*value), min, max) == value);
    }
    if (const auto value = parseDecimal(text, min, max)) {
        FUZZ_CHECK(*value >= min && *value <= max);
        // Any text parseDecimal accepts must be accepted by parseNumber with the same value.
        FUZZ_CHECK(parseNumber(text, min, max) == value);
    }
    // A negative upper bound becomes 0, so with a = -5 and b = -3 only a hex value of 0 can be
    // accepted.
    const quint64 limit = static_cast<quint64>(max < 0 ? 0 : max);
    if (const auto value = parseHexNumber(text, limit)) {
        FUZZ_CHECK(*value <= limit);
        // QString::number with base 16 writes lower-case digits with no prefix, and that form must
        // read back to the same value.
        FUZZ_CHECK(parseHexNumber(QString::number(*value, 16), limit) == value);
    }
    // C++ remainder keeps the sign of a, so count runs from -20 to 18; a = 7 gives 6, and a = 0
    // gives -1, where no fixed length is required.
    const int count = static_cast<int>(a % 20) - 1;
    if (const auto bytes = parseHexBytes(text, count)) {
        FUZZ_CHECK(count < 0 || bytes->size() == count);
        FUZZ_CHECK(!bytes->isEmpty());
        FUZZ_CHECK(parseHexBytes(QString::fromLatin1(bytes->toHex()), count) == bytes);
    }
}

void linkTexts(const QString &text)
{
    OpenFailure failure;
    if (const auto line = parseLineSettings(text, &failure)) {
        FUZZ_CHECK(failure.kind == OpenFailure::None);
        static const char parity[] = { 'n', 'x', 'e', 'o' }; // QSerialPort: 0 none, 2 even, 3 odd
        // Stop bits are written as their enum value, which prints as 1 or 2, except
        // OneAndHalfStop, which is written as "1.5".
        const QString stop = line->stopBits == QSerialPort::OneAndHalfStop ? QStringLiteral("1.5") : QString::number(int(line->stopBits));
        // The settings are rebuilt as "baud,parity,data,stop", for example "9600,e,8,1", and must
        // parse back to the same four values.
        const QString again = QStringLiteral("%1,%2,%3,%4")
                                  .arg(line->baudRate)
                                  .arg(QLatin1Char(parity[int(line->parity) & 3]))
                                  .arg(int(line->dataBits))
                                  .arg(stop);
        const auto reread = parseLineSettings(again, &failure);
        FUZZ_CHECK(reread && reread->baudRate == line->baudRate && reread->parity == line->parity && reread->dataBits == line->dataBits
            && reread->stopBits == line->stopBits);
    } else {
        // A refusal must name a failure kind and give it a non-empty message.
        FUZZ_CHECK(failure.kind != OpenFailure::None && !openFailureText(failure).isEmpty());
    }
    if (const auto address = parseIpv4(text)) {
        const QString dotted = QStringLiteral("%1.%2.%3.%4")
                                   .arg(*address >> 24)
                                   .arg((*address >> 16) & 0xFF)
                                   .arg((*address >> 8) & 0xFF)
                                   .arg(*address & 0xFF);
        FUZZ_CHECK(parseIpv4(dotted) == address);
    }
    if (const auto port = parseTcpPort(text)) {
        // Port 0 is never accepted.
        FUZZ_CHECK(*port >= 1);
        FUZZ_CHECK(parseTcpPort(QString::number(*port)) == port);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // FuzzedDataProvider takes integers from the end of the input, so the text is formed by the
    // leading bytes.
    const qint64 a = in.ConsumeIntegral<qint64>();
    const qint64 b = in.ConsumeIntegral<qint64>();
    const std::string rest = in.ConsumeRemainingBytesAsString();
    // Typed text reaches the parsers as UTF-16, whatever the keyboard or a paste produced.
    const QString text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    consoleHex(text);
    numbers(text, a, b);
    linkTexts(text);
    return 0;
}
