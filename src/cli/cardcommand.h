#pragma once

#include "cli/commands.h"

namespace gsmalarm {

// gsmalarmctl card: the owner's card of the stored values as a PDF file.
//
// Laying out the card needs Qt's GUI library (fonts, the PDF writer), which the other commands do
// not: loading it and the libraries behind it would cost every start of gsmalarmctl. So the card
// is printed by a program of its own, gsmalarmctl-card (cli/cardprinting.cpp), beside gsmalarmctl
// in the build tree and in GSMALARM_CARD_HELPER_DIR (relative to gsmalarmctl's folder) once
// installed. gsmalarmctl parses the command as always (its help and usage errors are its own) and
// then hands the whole command line over to that program, which parses it again by the same
// table and does the work: the messages, the exit status and the file are the same either way.
CommandSpec cardCommandSpec();
CliCommand cardCommand();

// The command line as main() received it, untouched, for the hand-over (a file name need not be
// valid in the locale's encoding).
void keepProgramArguments(char **argv);

} // namespace gsmalarm
