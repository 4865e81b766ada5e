// The states and actions of command mode, as the keyword table, the
// dispatch and the whole-run readers name them (parser/commands.cpp,
// parser/keyword_table.cpp): the rest of the library goes through
// parser/keywords.h.
#pragma once

#include "host/arena.h"
#include "parser/keywords.h"

#include <cstdint>

namespace bcfilt {

// The current byte through the upper-case map.
inline uint8_t upper() {
    return command_language.upper_byte;
}
// The bytes a command holds.
inline uint8_t* held_text() {
    return work_arena->held_text;
}
// The held text goes out as it stands.
void flush_held();

// Keyword reading (parser/keyword_table.cpp): the first letters of a
// command, and the introducer inside command mode.
void keyword_start();

// The states of the commands the plug-in watches or acts on that others
// look for.
void skip_to_end(); // to the command's ';' or the data terminator
void text_string(); // a "TEXT" string, held to its closing quote
// Whether a universal exit in the current command ends the job (not in its
// counted data or raster bytes).
bool command_watches_universal_exit();

// The keywords' actions (the table in parser/keyword_table.h); those of the
// host's barcode commands are in parser/host_barcodes.h.
void act_watched();   // passed to the host
void act_placement(); // passed; a streamed symbol is printed first
void act_exit();
void act_text(); // "TEXT" and its kinds
void act_unit();
void act_uom();
void act_str();
void act_res();
void act_sem();
void act_scrc();
void act_mcro();
void act_endm();
void act_grrd();
void act_shnr();
void act_hxnr();
void act_qmft();
void act_updt();

} // namespace bcfilt
