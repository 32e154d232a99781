/*
 * Provides the helpers pages use to run reader commands through a CommandHost: a pause that never
 * ends early, a field reader that converts typed input and reports only the first refusal, and
 * coroutines that open the link and then run either one checked transaction or the start of a held
 * loop. A handler first does all its FieldReader reads and stops if refused() returns true. Only
 * then does it await runCommand or beginHeldLoop, which call BeginCommand before anything else and
 * route the outcome to the host's reporting methods.
 */
#include "commandhost.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <QCoroTimer>

#include "widgets.h"

#include <chrono>

namespace q3l {

QCoro::Task<> pauseMs(int ms)
{
    // A precise timer, and the clock checked after it fires: a coarse timer may fire up to
    // 5 % early.
    QElapsedTimer clock;
    clock.start();
    // Re-arms with the remaining time until the clock shows ms elapsed. For example, with ms = 200
    // and a timer that fires at 195, left = 5, so a second 5 ms wait follows. A zero or negative
    // ms skips the loop and returns at once.
    for (qint64 left = ms; left > 0; left = ms - clock.elapsed()) {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.start(static_cast<int>(left));
        co_await timer;
    }
}

QString FieldReader::editText(const QLineEdit *edit)
{
    return edit ? edit->text() : QString();
}

void FieldReader::refuse(const FieldError &error)
{
    // Only the first refusal is kept; later ones, including those raised by the handler itself,
    // are dropped.
    if (m_failed)
        return;
    m_failed = true;
    m_error = error;
}

qint64 FieldReader::number(const QString &text, const QString &field, qint64 min, qint64 max)
{
    // Once a read has failed, later reads return a neutral value without parsing, so the message
    // always describes the first bad field.
    if (skip())
        return 0;
    const auto value = parseNumber(text, min, max);
    if (!value) {
        refuse(FieldError { fieldCaption(field), text, m_host.Text(TextExpectNumber).arg(min).arg(max) });
        return 0;
    }
    return *value;
}

qint64 FieldReader::decimal(const QString &text, const QString &field, qint64 min, qint64 max)
{
    if (skip())
        return 0;
    const auto value = parseDecimal(text, min, max);
    if (!value) {
        refuse(FieldError { fieldCaption(field), text, m_host.Text(TextExpectDecimal).arg(min).arg(max) });
        return 0;
    }
    return *value;
}

quint64 FieldReader::hexNumber(const QString &text, const QString &field, int digits)
{
    if (skip())
        return 0;
    // The largest value with that many hex digits: digits = 4 gives 0xFFFF. With 16 or more digits
    // the full 64 bits are allowed, which avoids shifting by 64.
    const quint64 max = digits >= 16 ? ~0ULL : ((1ULL << (4 * digits)) - 1);
    const auto value = parseHexNumber(text, max);
    // The length check also refuses leading zeros beyond the digit count: "00FF" with digits = 2
    // is refused although its value fits.
    if (!value || text.trimmed().size() > digits) {
        refuse(FieldError { fieldCaption(field), text, m_host.Text(TextExpectHexNumber).arg(digits) });
        return 0;
    }
    return *value;
}

QByteArray FieldReader::hexBytes(const QString &text, const QString &field, int bytes)
{
    if (skip())
        return QByteArray();
    const auto value = parseHexBytes(text, bytes);
    if (!value) {
        // With bytes = -1 any even count is accepted, so the message asks for hexadecimal text
        // instead of a digit count.
        const QString expected = bytes >= 0 ? m_host.Text(TextExpectHexDigits).arg(2 * bytes) : m_host.Text(TextExpectHexText);
        refuse(FieldError { fieldCaption(field), text, expected });
        return QByteArray();
    }
    return *value;
}

QByteArray FieldReader::key(const QString &text, const QString &field, int bytes)
{
    if (skip())
        return QByteArray();
    const auto value = parseHexBytes(text, bytes);
    if (!value) {
        // The value is left empty and secret is set, so the typed key never appears in the
        // refusal.
        refuse(FieldError { fieldCaption(field), QString(), m_host.Text(TextExpectHexDigits).arg(2 * bytes), true });
        return QByteArray();
    }
    return *value;
}

int FieldReader::listIndex(const QComboBox *list, const QString &field)
{
    if (skip())
        return 0;
    const int index = list ? list->currentIndex() : -1;
    // A missing list counts as -1 and is refused like a list with no selection.
    if (index < 0) {
        // Lists and reader texts set a finished message instead of m_error; refused() reports
        // whichever one is set.
        m_failed = true;
        m_message = m_host.Text(TextListRefused).arg(fieldCaption(field));
        return 0;
    }
    return index;
}

QByteArray FieldReader::readerText(const QString &text, const QString &field, ReaderTextForm form, int fieldBytes)
{
    if (skip())
        return QByteArray();
    const EncodedText encoded = encodeReaderText(text, form, fieldBytes);
    switch (encoded.fault) {
    case TextFault::None:
        return encoded.bytes;
    case TextFault::NotEncodable:
        m_message = m_host.Text(TextNotEncodable).arg(fieldCaption(field), codePageName(form.codePage));
        break;
    case TextFault::TooLong:
        m_message = m_host.Text(TextTooLong).arg(fieldCaption(field)).arg(encoded.neededBytes).arg(fieldBytes);
        break;
    }
    m_failed = true;
    return QByteArray();
}

bool FieldReader::refused()
{
    if (!m_failed)
        return false;
    // A non-empty m_message means the failure came from listIndex or readerText and is passed on
    // as a finished message; otherwise the FieldError goes to RefuseInput.
    if (!m_message.isEmpty())
        m_host.RefuseCommand(m_message);
    else
        m_host.RefuseInput(m_error);
    return true;
}

QCoro::Task<HeldLoopStart> beginHeldLoop(CommandHost &host, QPointer<QObject> owner, int pauseBeforeMs)
{
    // The owner is checked before reporting, because a destroyed page means the window may not be
    // touched at all.
    if (!co_await host.BeginCommand()) {
        if (!owner)
            co_return HeldLoopStart::Gone;
        host.ReportOpenError();
        co_return HeldLoopStart::OpenFailed;
    }
    // The pause spans event-loop turns, so the owner is checked again before HoldLink.
    co_await pauseMs(pauseBeforeMs);
    if (!owner)
        co_return HeldLoopStart::Gone;
    host.HoldLink();
    co_return HeldLoopStart::Held;
}

QCoro::Task<bool> runCommand(CommandHost &host, Command command, ReplyCheck check)
{
    if (!co_await host.BeginCommand()) {
        host.ReportOpenError();
        co_return false;
    }
    co_await pauseMs(command.pauseMs);
    Transaction &t = host.transaction();
    QByteArray payload = command.payload;
    KeySpans keys = command.keys;
    // The copies of the payload and keys are moved into the transaction, leaving the command
    // itself unchanged.
    const bool ok = co_await t.TransactCommand(command.code, std::move(payload), std::move(keys));
    // The check runs only after a successful transaction; both a failed transaction and a nullopt
    // from the check end in CommandFailed.
    const std::optional<QString> result = ok ? check(t) : std::nullopt;
    if (!result) {
        host.CommandFailed();
        co_return false;
    }
    host.CommandSucceeded(*result);
    co_return true;
}

ReplyCheck expectCount(int count, std::function<void(const Transaction &)> show)
{
    // The closure keeps its own count and show. show runs only when the reply count matches,
    // before the empty text is passed on to CommandSucceeded.
    return [count, show = std::move(show)](const Transaction &t) -> std::optional<QString> {
        if (t.ReplyCount() != count)
            return std::nullopt;
        if (show)
            show(t);
        return QString();
    };
}

} // namespace q3l
