#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QString>

#include <QCoroTask>

#include "fields.h"
#include "readertext.h"
#include "transaction.h"

class QComboBox;
class QLineEdit;
class QObject;

namespace q3l {

// Identity of the connected reader, kept by the window for every page.
struct DeviceIdentity {
    quint16 DeviceModelCode = 0;
    quint16 DeviceId = 0;
    quint16 DeviceVersion = 0;
    quint32 DeviceSerial = 0;
    quint32 DevicePidCid = 0;
    QString DeviceModelName;
    quint16 LastModelCode = 0;
    int DeviceIoCount = 16;
};

// Counters of the window shared by the polling loops and every output check box.
struct OutputCounters {
    // Set to 3 by every change of an output box (by the user or by the program): the loops
    // then send the outputs and do not copy the reader's output state into the boxes.
    int DoChangeCounter = 0;
    // Polling passes until pulsed outputs are switched off again (0 = no pulse pending).
    int OutputHoldPasses = 0;
};

// Text ids of the tool's own messages of the shell (beyond the caption texts).
enum MessageId {
    TextFieldRefused = 1000, // %1 holds "%2", which is not %3. Nothing was sent.
    TextExpectDecimal = 1003, // a decimal number from %1 to %2
    TextExpectHexText = 1006, // hexadecimal text
    TextExpectHexNumber = 1009, // a hexadecimal number of at most %1 digits
    TextDataField = 1012, // data (the payload box of the console)
    TextSecretFieldRefused = 1015, // %1 is not %2. Nothing was sent.
    TextExpectHexDigits = 1018, // %1 hexadecimal digits
    TextLinkHeld = 1021, // A test is running on the link: stop it first. Nothing was sent.
    TextListRefused = 1024, // %1 has no entry selected. Nothing was sent.
    TextExpectNumber = 1027, // a number from %1 to %2
    TextNotEncodable = 1030, // %1 holds a character that the reader's code page %2 does not have.
    TextTooLong = 1033, // %1 needs %2 bytes, but its field holds %3.
};

// What a page needs from the window to run a command: the wrappers every command runs
// through, the transaction, the texts, the identity of the connected reader and the state
// the pages share.
class CommandHost
{
public:
    virtual ~CommandHost() = default;

    // Busy state, port settings from the link controls, open the link. Refused (false, and
    // ReportOpenError then only says why) while a long operation holds the link.
    virtual QCoro::Task<bool> BeginCommand() = 0;
    virtual void ReportOpenError() = 0;
    virtual void CommandSucceeded(const QString &text = QString()) = 0;
    virtual void CommandFailed() = 0;
    // A typed value that does not convert: the handler stops before opening the link and the
    // status panel says which field holds what.
    virtual void RefuseInput(const FieldError &error) = 0;
    // Any other refusal before the link opens, as a finished message.
    virtual void RefuseCommand(const QString &message) = 0;

    // Long operations (test loops, uploads) hold the link from their BeginCommand to their
    // final wrapper. HoldLink, called after BeginCommand succeeded, restores the cursor and
    // enables the window again so that the operation's own button can stop it; until the final
    // wrapper every other command is refused before it opens anything.
    virtual void HoldLink() = 0;
    virtual bool LinkHeld() const = 0;
    // A loop's start button calls this first: true (and the refusal shown) while another
    // operation holds the link.
    virtual bool RefuseIfLinkHeld() = 0;
    // The window is waiting to close: a long operation ends after its pass in progress.
    virtual bool CloseRequested() const = 0;

    virtual Transaction &transaction() = 0;
    virtual QString Text(int id) const = 0;
    virtual int LanguageIndex() const = 0;
    virtual DeviceIdentity &identity() = 0;
    virtual OutputCounters &counters() = 0;
    // Any control of the window by its name (pages reach each other's controls this way).
    virtual QObject *control(const QString &name) const = 0;
    template <typename T> T *control(const QString &name) const { return qobject_cast<T *>(control(name)); }
    // The code page the reader's display uses (its "Encode" list), for texts sent without
    // the UNICODE option.
    virtual ReaderCodePage readerCodePage() const = 0;
    // A value of the settings store that the tool reads but never writes (built-in codes
    // and keys moved out of the program); fallback when the store does not have it.
    virtual QString storedSetting(const QString &key, const QString &fallback) const = 0;
    // Makes the Command page's tab visible.
    virtual void Panel1DblClick() = 0;
    // For a long operation that changes the line speed mid-run: closes the link and opens the
    // serial port of the link controls again with these line settings. The next BeginCommand
    // takes the link controls' settings again.
    virtual QCoro::Task<bool> ReopenLink(QString lineSettings) = 0;
    // Keeps the chosen firmware file for the next start (a failed write is ignored).
    virtual void SaveFirmwareFileSetting(const QString &fileName) = 0;
};

// The pause between opening the link and a request, between pages and between retries: a
// minimum the reader relies on, so it never ends early.
QCoro::Task<> pauseMs(int ms);

// The start of a loop that holds the link until it ends (a test or polling loop):
// BeginCommand, with a failure to open reported; the pause before the first request;
// HoldLink. Gone: the page that runs the loop was destroyed meanwhile, and nothing of it or
// of the window may be touched.
enum class HeldLoopStart { Held, OpenFailed, Gone };
QCoro::Task<HeldLoopStart> beginHeldLoop(CommandHost &host, QPointer<QObject> owner, int pauseBeforeMs);

// Reads typed values for one handler. Each read refuses a value that does not convert; the
// first refusal is kept and every later read is skipped. After the reads, refused() reports
// it through RefuseInput and the handler stops before opening the link.
class FieldReader
{
public:
    explicit FieldReader(CommandHost &host)
        : m_host(host)
    { }

    // Number entry (decimal or prefixed hexadecimal) in [min, max].
    qint64 number(const QString &text, const QString &field, qint64 min, qint64 max);
    quint16 word(const QLineEdit *edit, const QString &field) { return static_cast<quint16>(number(editText(edit), field, 0, 65535)); }
    quint8 byte(const QLineEdit *edit, const QString &field) { return static_cast<quint8>(number(editText(edit), field, 0, 255)); }
    // Decimal digits only in [min, max].
    qint64 decimal(const QString &text, const QString &field, qint64 min, qint64 max);
    // Hexadecimal number without prefix, at most digits digits.
    quint64 hexNumber(const QString &text, const QString &field, int digits);
    // Exactly 2 * bytes hexadecimal digits (any even count from 2 on with bytes = -1).
    QByteArray hexBytes(const QString &text, const QString &field, int bytes);
    // The same for a key: the message names the field and the form, never what was typed.
    QByteArray key(const QString &text, const QString &field, int bytes);
    // The selected entry of a list; a list left without a selection is refused.
    int listIndex(const QComboBox *list, const QString &field);
    // A reader text for a fixed field (refused when it cannot be encoded or does not fit).
    QByteArray readerText(const QString &text, const QString &field, ReaderTextForm form, int fieldBytes);
    // A refusal found by the handler itself.
    void refuse(const FieldError &error);

    bool ok() const { return !m_failed; }
    // Shows the first refusal (RefuseInput) and returns true when there was one.
    bool refused();

private:
    static QString editText(const QLineEdit *edit);
    bool skip() const { return m_failed; }

    CommandHost &m_host;
    bool m_failed = false;
    FieldError m_error;
    QString m_message; // a finished message (lists, texts) instead of m_error
};

// The usual command: BeginCommand (ReportOpenError when it fails), a pause, one transaction,
// then the check decides: a text for CommandSucceeded (empty = "Command ok.") or nullopt
// for CommandFailed. A failed transaction goes to CommandFailed without a check.
struct Command {
    std::uint16_t code = 0;
    QByteArray payload;
    KeySpans keys = {};
    int pauseMs = 200;
};
using ReplyCheck = std::function<std::optional<QString>(const Transaction &)>;
// Returns true when the command ended in CommandSucceeded.
QCoro::Task<bool> runCommand(CommandHost &host, Command command, ReplyCheck check);
// A check that accepts exactly this reply count, then lets show() write the reply into the
// controls.
ReplyCheck expectCount(int count, std::function<void(const Transaction &)> show = {});

} // namespace q3l
