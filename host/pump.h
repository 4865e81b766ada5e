// The filter pump: feeds each byte of a print-data buffer to the parser and
// hands the output buffer back to the host; carries the capture mode.
#pragma once

#include "host/module_state.h"

#include <cstdint>

namespace bcfilt {

using parser_state_fn = void (*)();

struct filter_pump {
    const uint8_t* input_buffer = nullptr;
    uint32_t input_length = 0;
    uint32_t input_index = 0; // the byte being processed
    uint8_t current_byte = 0;
    parser_state_fn parser_state = nullptr;
    uint32_t intermediate_length = 0; // nothing writes there yet; captured as file 2
};

extern filter_pump pump;

// Processes one buffer and replaces it by the plug-in's output.
void run_filter(char** buffer, unsigned long* length);

// Output that a symbol drawn now must leave free, so that every byte still
// to come in this buffer (and everything held from earlier ones) fits.
uint32_t pass_through_reserve();

// The control-command letter 'S'.
int capture_control(command_source source);
bool file_name_char(int byte);

struct capture_settings {
    bool on = false;
    bool files_open = false;
    bool failed = false; // sticky for the module's life
    bool print_while_capturing = true;
    bool custom_names = false;
};
extern capture_settings capture;

} // namespace bcfilt
