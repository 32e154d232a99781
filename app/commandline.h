#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "mainwindow.h"

class QCommandLineParser;

namespace q3l {

// What the command line asks for.
struct CommandLine {
    WindowOptions window;
    // Try the tool on a simulated reader at 127.0.0.1:demoPort, with settings in a private
    // folder made for this run.
    QString demoPort;
    // Connect, send the identity request, save a picture of the window there and quit.
    QString screenshot;
};

// Declares every option of q3l-tools (with --help and --version).
void addCommandLineOptions(QCommandLineParser &parser);
// Reads the options of a parser that has parsed the arguments. nullopt (and why in *error)
// when they do not make sense together or a link setting does not convert.
std::optional<CommandLine> readCommandLine(const QCommandLineParser &parser, QString *error);

// True when the arguments only ask for --help or --version (no window is needed for those).
bool asksForHelpOrVersion(const QStringList &arguments);

} // namespace q3l
