// A barcode request as a value: what a front end (a barcode font, the
// barcode escape sequence, a host-language command) hands to the symbol
// layer, and the work the symbol layer prepares from it for the encoder.
#pragma once

#include "request/extensions.h"
#include "request/job.h"
#include "request/print_context.h"
#include "request/resolved.h"
#include "request/type_row.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

enum class front_end : uint8_t { barcode_font, escape_sequence, host_command };

// Where an escape request puts its symbol (decipoints from the cursor), and
// whether it prints its text line.
struct escape_placement {
    uint32_t offset_x = 0;
    uint32_t offset_y = 0;
    bool text = false;
    uint32_t code = 0; // the sequence's symbology code (its 'T')
};

struct symbol_request {
    const type_entry* row = nullptr;
    int32_t requested_typeface = 0; // as given, before substitutions
    front_end from = front_end::barcode_font;
    output_context context = context_text;
    bool compat_mode = false; // an older typeface's rules
    // Font-form parameters (barcode fonts and escape requests), as given.
    std::array<job_parameter, parameter_count> params{};
    symbol_extensions extensions; // the `x` and `e` options, as given
    // A host-language command gives the options themselves: they are used
    // as they stand (its parser has checked them).
    resolved_parameters given_options;
    std::span<const uint8_t> data;
    const print_context* printing = nullptr;
    escape_placement escape;

    int32_t identifier() const { return row->identifier; }
    bool from_escape() const { return from == front_end::escape_sequence; }
    bool in_command() const { return context == context_command; }
};

// The symbol data area (in the work arena) holds this much: an encoder may
// lengthen the data there (a check digit, a leading zero).
inline constexpr uint32_t symbol_data_size = job_data_size;

// What the symbol layer prepares for an encoder from a request; the
// encoder's own, to change for itself.
struct symbol_work {
    resolved_parameters resolved;
    // The request's parameters as resolution rewrote them (heights scaled,
    // widths derived).
    std::array<job_parameter, parameter_count> params{};
    std::span<uint8_t> data; // the checked data, in the symbol data area
    symbol_text text;        // the human-readable text: starts as the data
    // The symbol layer has decoded the data's hex escapes already (the
    // two-dimensional encoders otherwise decode their own).
    bool escapes_decoded = false;

    // The data with `byte` appended; false when the area is full.
    bool append(uint8_t byte) {
        if (data.size() >= symbol_data_size) return false;
        data = {data.data(), data.size() + 1};
        data.back() = byte;
        return true;
    }
};

} // namespace bcfilt
