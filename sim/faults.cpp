/*
 * Parses fault rules from text such as "split,cmd=0x1a2b,every=3", picks the rules that apply to
 * each reply and merges them into one FaultSet, then reshapes the reply frame into timed write
 * steps. selectFaults counts uses on the rules themselves, so the rules vector is state shared by
 * every reply. The frame helpers read the layout from the reply itself: a start byte, a two-byte
 * length at 1–2 counting the bytes after it, a mode word at 3–4 whose low bit marks a trailing
 * CRC, the word at 5–6 that withoutPayload passes to buildReply, then a device ID (mode 0x88xx) or
 * serial (0x84xx) before the payload.
 */
#include "faults.h"

#include <algorithm>

#include <QStringList>

#include "crc16.h"
#include "frame.h"

namespace q3l::sim {

bool FaultRule::hits(std::uint16_t requestCommand, std::uint64_t sequence, std::optional<std::uint32_t> requestPage) const
{
    // Command and page filter only when set; a request without a page never matches a rule with
    // one.
    if (command && *command != requestCommand)
        return false;
    if (page && requestPage != page)
        return false;
    // times=T caps the hits at T; a times of 0 puts no cap.
    if (times > 0 && used >= times)
        return false;
    // every=K hits sequences K, 2K, 3K… (every=3: 3, 6, 9); sequence 0 matches only when every is
    // 1 or less.
    return every <= 1 || (sequence > 0 && sequence % every == 0);
}

std::optional<FaultRule> parseFaultRule(const QString &text, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<FaultRule> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QStringList parts = text.split(QLatin1Char(','));
    FaultRule rule;
    // The first comma-separated part is the fault kind; it and each option are trimmed and
    // lower-cased, so "BadCRC" is accepted.
    const QString kind = parts.front().trimmed().toLower();
    if (kind == QLatin1String("silent"))
        rule.kind = FaultKind::Silent;
    else if (kind == QLatin1String("badcrc"))
        rule.kind = FaultKind::BadCrc;
    else if (kind == QLatin1String("noise"))
        rule.kind = FaultKind::Noise;
    else if (kind == QLatin1String("stray06"))
        rule.kind = FaultKind::Stray06;
    else if (kind == QLatin1String("split"))
        rule.kind = FaultKind::Split;
    else if (kind == QLatin1String("trailing"))
        rule.kind = FaultKind::Trailing;
    else if (kind == QLatin1String("ack"))
        rule.kind = FaultKind::Ack;
    else if (kind == QLatin1String("babble"))
        rule.kind = FaultKind::Babble;
    else if (kind == QLatin1String("flip"))
        rule.kind = FaultKind::Flip;
    else if (kind == QLatin1String("reset"))
        rule.kind = FaultKind::Reset;
    else if (kind.startsWith(QLatin1String("cut="))) {
        bool ok = false;
        // cut=N counts payload bytes to keep; negative values and non-decimal text are errors.
        const int keep = kind.mid(4).toInt(&ok, 10);
        if (!ok || keep < 0)
            return fail(QStringLiteral("cut \"%1\" is not a number of payload bytes").arg(kind.mid(4)));
        rule.kind = FaultKind::Cut;
        rule.cutTo = keep;
    } else if (kind.startsWith(QLatin1String("delay="))) {
        bool ok = false;
        const int ms = kind.mid(6).toInt(&ok, 10);
        if (!ok || ms < 0)
            return fail(QStringLiteral("delay \"%1\" is not a number of milliseconds").arg(kind.mid(6)));
        rule.kind = FaultKind::Delay;
        rule.delayMs = ms;
    } else {
        return fail(QStringLiteral(
            "unknown fault \"%1\" (silent, badcrc, noise, stray06, split, trailing, ack, babble, flip, reset, cut=N, delay=MS)")
                        .arg(kind));
    }

    // Options may repeat; a later one overwrites an earlier one, e.g. cmd=1,cmd=2 keeps 2.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString option = parts[i].trimmed().toLower();
        if (option.startsWith(QLatin1String("cmd="))) {
            QString hex = option.mid(4);
            // The 0x prefix is optional, so "cmd=1a2b" and "cmd=0x1a2b" give the same rule.
            if (hex.startsWith(QLatin1String("0x")))
                hex = hex.mid(2);
            bool ok = false;
            const uint code = hex.toUInt(&ok, 16);
            if (!ok || hex.isEmpty() || code > 0xFFFF)
                return fail(QStringLiteral("command \"%1\" is not a 16-bit hexadecimal code").arg(option.mid(4)));
            rule.command = static_cast<std::uint16_t>(code);
        } else if (option.startsWith(QLatin1String("every="))) {
            bool ok = false;
            const qulonglong k = option.mid(6).toULongLong(&ok, 10);
            if (!ok || k < 1)
                return fail(QStringLiteral("every=\"%1\" is not a positive number").arg(option.mid(6)));
            rule.every = k;
        } else if (option.startsWith(QLatin1String("page="))) {
            bool ok = false;
            const uint n = option.mid(5).toUInt(&ok, 10);
            if (!ok)
                return fail(QStringLiteral("page=\"%1\" is not a page number").arg(option.mid(5)));
            rule.page = n;
        } else if (option.startsWith(QLatin1String("times="))) {
            bool ok = false;
            const qulonglong t = option.mid(6).toULongLong(&ok, 10);
            if (!ok || t < 1)
                return fail(QStringLiteral("times=\"%1\" is not a positive number").arg(option.mid(6)));
            rule.times = t;
        } else {
            return fail(QStringLiteral("unknown fault option \"%1\" (cmd=HEX, every=K, page=N, times=T)").arg(option));
        }
    }
    return rule;
}

FaultSet selectFaults(std::vector<FaultRule> &rules, std::uint16_t command, std::uint64_t sequence, std::optional<std::uint32_t> page)
{
    FaultSet set;
    // Every rule that hits has its use counted, even when another rule already set the same fault.
    for (FaultRule &rule : rules) {
        if (!rule.hits(command, sequence, page))
            continue;
        ++rule.used;
        switch (rule.kind) {
        case FaultKind::Silent:
            set.silent = true;
            break;
        case FaultKind::BadCrc:
            set.badCrc = true;
            break;
        case FaultKind::Noise:
            set.noise = true;
            break;
        case FaultKind::Stray06:
            set.stray06 = true;
            break;
        case FaultKind::Split:
            set.split = true;
            break;
        case FaultKind::Trailing:
            set.trailing = true;
            break;
        case FaultKind::Ack:
            set.ack = true;
            break;
        case FaultKind::Babble:
            set.babble = true;
            break;
        case FaultKind::Delay:
            // Overlapping delays keep the longest: delay=20 and delay=50 give 50 ms.
            set.delayMs = std::max(set.delayMs, rule.delayMs);
            break;
        case FaultKind::Flip:
            set.flip = true;
            break;
        case FaultKind::Reset:
            set.reset = true;
            break;
        case FaultKind::Cut:
            // Overlapping cuts keep the shortest: cut=10 and cut=4 keep 4 payload bytes.
            set.cutTo = set.cutTo < 0 ? rule.cutTo : std::min(set.cutTo, rule.cutTo);
            break;
        }
    }
    return set;
}

QByteArray withWrongCrc(const QByteArray &reply)
{
    // Shorter than a header through the mode word: returned unchanged.
    if (reply.size() < 5)
        return reply;
    QByteArray out = reply;
    const bool hadCrc = (static_cast<std::uint8_t>(out[4]) & 0x01) != 0;
    // A CRC-less reply gains two bytes, so its length grows by 2 (0x0010 becomes 0x0012) and the
    // mode's CRC bit is set.
    if (hadCrc) {
        out.chop(2);
    } else {
        const int length = ((static_cast<std::uint8_t>(out[1]) << 8) | static_cast<std::uint8_t>(out[2])) + 2;
        out[1] = static_cast<char>(length >> 8);
        out[2] = static_cast<char>(length & 0xFF);
        out[4] = static_cast<char>(static_cast<std::uint8_t>(out[4]) | 0x01);
    }
    const std::uint16_t right
        = q3l::crc16Kermit(reinterpret_cast<const std::uint8_t *>(out.constData()) + 1, static_cast<std::size_t>(out.size() - 1));
    // The right CRC over everything after the start byte, inverted, so the appended CRC never
    // matches.
    const std::uint16_t wrong = static_cast<std::uint16_t>(right ^ 0xFFFF);
    out.append(static_cast<char>(wrong >> 8));
    out.append(static_cast<char>(wrong & 0xFF));
    return out;
}

QByteArray withoutPayload(const QByteArray &reply)
{
    // Rebuilds the reply through buildReply with the same addressing and word at 5–6 but an empty
    // payload. A mode that is neither form, or too short for its address, yields a default
    // Addressing.
    if (reply.size() < 7)
        return reply;
    auto u16At = [&reply](int index) {
        return static_cast<std::uint16_t>((static_cast<std::uint8_t>(reply[index]) << 8) | static_cast<std::uint8_t>(reply[index + 1]));
    };
    const std::uint16_t mode = u16At(3);
    q3l::Addressing addressing;
    addressing.crc = (mode & 0x0001) != 0;
    if ((mode & 0xFFFE) == 0x8800 && reply.size() >= 9) {
        addressing.mode = q3l::AddressMode::ById;
        addressing.deviceId = u16At(7);
    } else if ((mode & 0xFFFE) == 0x8400 && reply.size() >= 11) {
        addressing.mode = q3l::AddressMode::BySerial;
        addressing.serial = (static_cast<std::uint32_t>(u16At(7)) << 16) | u16At(9);
    }
    return q3l::buildReply(addressing, u16At(5), QByteArray());
}

namespace {

// Header and address bytes of a reply, and whether it ends in a CRC.
struct ReplyLayout {
    // Start byte, length, mode and the word at 5–6: seven bytes before the payload or address.
    int payloadAt = 7;
    bool crc = false;
};

ReplyLayout layoutOf(const QByteArray &reply)
{
    const std::uint16_t mode = static_cast<std::uint16_t>((static_cast<std::uint8_t>(reply[3]) << 8) | static_cast<std::uint8_t>(reply[4]));
    ReplyLayout layout;
    layout.crc = (mode & 0x0001) != 0;
    if ((mode & 0xFFFE) == 0x8800)
        layout.payloadAt += 2;
    else if ((mode & 0xFFFE) == 0x8400)
        layout.payloadAt += 4;
    return layout;
}

QByteArray withRightCrc(QByteArray frame, bool crc)
{
    // Length counts the bytes after the three header bytes, CRC included; e.g. a 12-byte body with
    // CRC gets 11 and ends 14 bytes long.
    const int length = static_cast<int>(frame.size()) - 3 + (crc ? 2 : 0);
    frame[1] = static_cast<char>(length >> 8);
    frame[2] = static_cast<char>(length & 0xFF);
    if (crc) {
        const std::uint16_t sum
            = q3l::crc16Kermit(reinterpret_cast<const std::uint8_t *>(frame.constData()) + 1, static_cast<std::size_t>(frame.size() - 1));
        frame.append(static_cast<char>(sum >> 8));
        frame.append(static_cast<char>(sum & 0xFF));
    }
    return frame;
}

} // namespace

QByteArray withFlippedByte(const QByteArray &reply)
{
    if (reply.size() < 7)
        return reply;
    const ReplyLayout layout = layoutOf(reply);
    QByteArray body = layout.crc ? reply.left(reply.size() - 2) : reply;
    if (body.size() <= layout.payloadAt)
        return reply; // no payload to spoil
    // Inverts every bit of the last payload byte, then restores a matching length and CRC so that
    // only the content is wrong.
    body[body.size() - 1] = static_cast<char>(~static_cast<std::uint8_t>(body.back()));
    return withRightCrc(body, layout.crc);
}

QByteArray withPayloadCut(const QByteArray &reply, int keep)
{
    if (reply.size() < 7)
        return reply;
    const ReplyLayout layout = layoutOf(reply);
    QByteArray body = layout.crc ? reply.left(reply.size() - 2) : reply;
    // A payload already no longer than keep is left untouched; e.g. payloadAt 7 and keep 3 cut a
    // 20-byte body to 10 before the CRC is redone.
    if (body.size() <= layout.payloadAt + keep)
        return reply;
    body.truncate(layout.payloadAt + keep);
    return withRightCrc(body, layout.crc);
}

Delivery shapeReply(const QByteArray &reply, const FaultSet &faults)
{
    Delivery steps;
    // A silent or reset fault sends nothing at all.
    if (faults.silent || faults.reset)
        return steps;
    if (faults.babble) {
        // Babble replaces the reply with kBabbleSteps noise chunks: the first waits the delay, the
        // rest kBabbleGapMs apart.
        for (int i = 0; i < kBabbleSteps; ++i)
            steps.push_back({i == 0 ? faults.delayMs : kBabbleGapMs, kNoiseBytes});
        return steps;
    }
    // The order matters: ack strips the payload before cut and flip act on it, and a wrong CRC is
    // computed over the already altered frame.
    QByteArray answer = faults.ack ? withoutPayload(reply) : reply;
    if (faults.cutTo >= 0)
        answer = withPayloadCut(answer, faults.cutTo);
    if (faults.flip)
        answer = withFlippedByte(answer);
    const QByteArray frame = faults.badCrc ? withWrongCrc(answer) : answer;
    QByteArray prefix;
    if (faults.noise)
        prefix += kNoiseBytes;
    if (faults.stray06)
        prefix += kStrayPrefix;
    const QByteArray suffix = faults.trailing ? kTrailingBytes : QByteArray();

    // Frames shorter than kSplitPieces, or with no split fault, go out in one step after the
    // delay.
    if (!faults.split || frame.size() < kSplitPieces) {
        steps.push_back({ faults.delayMs, prefix + frame + suffix });
        return steps;
    }
    // The first piece is the 0x06 and the high length byte, so that even the length field
    // arrives in two reads; the rest of the frame is cut in two.
    const qsizetype first = 2;
    // E.g. a 20-byte frame gives pieces of bytes 0–1, 2–10 and 11–19; the prefix rides with the
    // first, the suffix with the last.
    const qsizetype second = first + (frame.size() - first) / 2;
    steps.push_back({ faults.delayMs, prefix + frame.left(first) });
    steps.push_back({ kSplitGapMs, frame.mid(first, second - first) });
    steps.push_back({ kSplitGapMs, frame.mid(second) + suffix });
    return steps;
}

} // namespace q3l::sim
