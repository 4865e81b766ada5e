// The exported entry points and the control command's letters.
#include "plugin/entry_points.h"

#include "host/arena.h"
#include "host/find_replace.h"
#include "host/host_services.h"
#include "host/host_texts.h"
#include "host/pump.h"
#include "parser/parser.h"
#include "plugin/startup.h"
#include "plugin/status_page.h"

#include <bcfilt/host_interface.h>

namespace bcfilt {

namespace {

void register_filter() {
    host_register_filter(filter_name, filter_export_name);
    host_enable_filter();
}

} // namespace

int run_command_letter(command_source source) {
    const int letter = next_nonblank(source);
    const bool from_host = source == command_source::host_command;
    switch (letter) {
    case '0':
    case '2':
        // Only the host's own command registers the filter, never print data.
        if (!life.filter_registered && from_host) {
            register_filter();
            life.filter_registered = 1;
        }
        if (letter == '0') life.enable_indicator = 0;
        return letter;
    case '1': case 'E': case 'e':
        if (life.filter_registered) life.enable_indicator = 1;
        return letter;
    case 'D': case 'd': life.enable_indicator = 0; return letter;
    case 'F': case 'f': case 'R': case 'r': return define_pair_text(source, letter);
    case 'S': case 's': return capture_control(source);
    case 'P': case 'p':
        if (from_host && life.filter_registered) print_status_page();
        return letter;
    case 'U': case 'u':
        if (from_host) life.auto_size_override ^= 1u;
        return letter;
    default: return letter;
    }
}

int run_control_command() {
    if (life.disabled) return life.disabled;
    if (!life.initialized) {
        // Filtering needs the command's bytes, the level, the memory and
        // the registration; without one of them the plug-in declines.
        if (!host_has_slot(BCF_SLOT_NEXT_COMMAND_BYTE) || !host_has_slot(BCF_SLOT_MEMORY_REQUEST) ||
            !host_has_slot(BCF_SLOT_HOST_LEVEL) || !host_has_slot(BCF_SLOT_REGISTER_FILTER)) {
            life.disabled = BCF_DECLINED_SERVICES;
            return life.disabled;
        }
        life.host_level = host_level();
    }
    if (life.host_level < BCF_MINIMUM_HOST_LEVEL) {
        life.disabled = BCF_DECLINED_HOST_LEVEL;
        return life.disabled;
    }
    if (!life.initialized) {
        host_startup_call();
        if (const int declined = request_work_memory()) {
            life.disabled = static_cast<uint16_t>(declined);
            return life.disabled;
        }
        initialize_module();
    }
    int byte = run_command_letter(command_source::host_command);
    while (byte != ';') byte = host_next_command_byte();
    life.initialized = 1;
    return 0;
}

int run_host_letter() {
    // Before start-up there is no arena to keep definitions in: the letter
    // is read but not performed. Nothing of a stream is held yet, so 'H'
    // answers 0 there too rather than its letter.
    const bool started = work_arena != nullptr;
    const int byte = started ? run_command_letter(command_source::host_command)
                             : next_nonblank(command_source::host_command);
    // 'H' answers how many bytes of the stream the plug-in holds.
    if (byte == 'H' || byte == 'h') return started ? static_cast<int>(held_stream_bytes()) : 0;
    return byte;
}

void run_flagged_filter(char** buffer, unsigned long* length, long* flag) {
    if (length == nullptr || flag == nullptr) return;
    if (*flag == 1 && *length != 0) {
        run_filter(buffer, length);
        *flag = 0;
        return;
    }
    *length = 0;
    *flag = 0;
}

} // namespace bcfilt
