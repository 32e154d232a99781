#include "sim_elevator.h"

#include <QCommandLineParser>

#include "readerlogic.h"

namespace q3l::sim {

namespace {

// The mode's length travels in one byte.
constexpr int kLongestCallFrame = 255;

QByteArray storedModeRecord(const ElevatorState &state)
{
    QByteArray out;
    out.append(static_cast<char>(state.mode));
    out.append(static_cast<char>(state.frame.size()));
    out.append(state.frame);
    return out;
}

// 0x11F1: wait byte, call frame. The reader hands the frame to the lift controller; the
// simulated controller answers 00 and the frame it received. A request without a frame
// gets a bare acknowledge.
std::optional<QByteArray> callTest(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    if (payload.size() < 2)
        return QByteArray();
    return QByteArray(1, '\0') + payload.mid(1);
}

// 0x11F2: an empty payload reads the stored mode (00 00 before any "Set"); mode byte and
// call frame store it. Both answer mode, frame length, frame.
std::optional<QByteArray> callMode(HandlerContext &context)
{
    ElevatorState &state = context.reader.elevator;
    const QByteArray &payload = context.request.payload;
    if (payload.isEmpty()) {
        if (!state.modeStored)
            return QByteArray(2, '\0');
        return storedModeRecord(state);
    }
    const QByteArray frame = payload.mid(1);
    if (frame.isEmpty() || frame.size() > kLongestCallFrame)
        return QByteArray();
    state.modeStored = true;
    state.mode = static_cast<std::uint8_t>(payload.at(0));
    state.frame = frame;
    return storedModeRecord(state);
}

} // namespace

void addElevatorHandlers(HandlerTable &table)
{
    table[kCmdElevatorCallTest] = callTest;
    table[kCmdElevatorCallMode] = callMode;
}

void startElevator(Reader &reader, const BusOptions &)
{
    reader.elevator = ElevatorState();
}

void addElevatorOptions(QCommandLineParser &) { }

bool applyElevatorOptions(const QCommandLineParser &, BusOptions &, QString *)
{
    return true;
}

} // namespace q3l::sim
