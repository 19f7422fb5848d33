#pragma once

#include "sim/devicereplies.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gsmalarm {
struct ProgramSpec;
}

#include <cstdint>
#include <map>
#include <optional>

namespace gsmalarm::sim {

// How the device answers one command code.
struct Misbehaviour
{
    bool silent = false;
    int lateMs = 0;
    int shortBy = 0;
    bool bursts = false;
    int burstGapMs = 50;
    bool drop = false;
    int awayMs = -1; // after answering, off the line this long and until two requests went unanswered; -1: stays
};

// The key of byCode for the options given with CODE "all".
constexpr int AllCodes = -1;

struct Options
{
    QString link;     // the first of links
    QString logPath;  // the first of logPaths
    // --link repeated: one device per link, each on its own pseudo-terminal (the gang station's
    // lanes); --log then once per link, in the same order, or not at all.
    QStringList links;
    QStringList logPaths;
    bool pace = false;
    int replyDelayMs = 0;
    bool garbage = false;
    QByteArray imei = defaultImeiBytes();
    std::optional<QByteArray> identity; // the whole identity reply, replacing IMEI + 7 bytes
    bool echo = false;
    int chatterMs = 0;
    std::map<int, Misbehaviour> byCode;

    // What the options given for this code and for "all" make together.
    Misbehaviour behaviourFor(std::uint8_t code) const;
};

// The simulator's command line (the arguments after the program's name): --opt value and
// --opt=value alike, -h/--help and --version. Returns the exit status when the program is done
// (help or version printed: 0; a bad option, its reason printed: 2), nothing when it is to run.
std::optional<int> parseOptions(const QStringList &arguments, Options *options);
// The simulator's command line (commandline/commandline.h), for its --lang.
const ProgramSpec &simProgram();

} // namespace gsmalarm::sim
