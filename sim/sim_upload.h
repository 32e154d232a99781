#pragma once

// Simulated reader: boot loader: firmware and ISP pages, font pages.

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

inline constexpr int kProgramPageSize = 512;
inline constexpr int kProgramPages = 503;
inline constexpr int kFontPageBytes = 256;
inline constexpr int kFontPageCount = 8192;

// What one reader keeps for these commands. The stores are made on first use (a bus of many
// readers does not carry 2 MiB of font memory each); until then every byte reads 0xFF.
struct UploadState {
    QByteArray program; // kProgramPages x kProgramPageSize
    QByteArray font; // kFontPageCount x kFontPageBytes
    bool upgradeMode = false;
    // A switch to another line speed is in force until the reader leaves upgrade mode or
    // restarts; normalBaud is the speed it listened at before.
    bool switched = false;
    int switchedBaud = 0;
    int normalBaud = 0;
};

// Command-line options of the simulator for these commands.
struct UploadOptions {
    // Serial line rate the replies are timed for (0: no emulation, replies leave at once).
    int lineRate = 0;
};

void addUploadHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startUpload(Reader &reader, const BusOptions &options);
void addUploadOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyUploadOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

// In upgrade mode the boot loader answers its own commands only.
bool answersCommand(const Reader &reader, std::uint16_t command);
// The page a request of the upload commands names (page writes and reads, font page
// writes); nullopt for anything else.
std::optional<std::uint32_t> requestedPage(std::uint16_t command, const QByteArray &payload);
// The line rate a reader's replies are timed for now (0: no emulation).
int replyLineRate(const Reader &reader, const BusOptions &options);
// A program or font page as the reader holds it.
QByteArray programPage(const Reader &reader, int page);
QByteArray fontPage(const Reader &reader, int page);

} // namespace q3l::sim
