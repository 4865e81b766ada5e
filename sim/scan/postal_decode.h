#pragma once

// Decoders for the postal bars find_postal_symbols() reads off a page: the USPS Intelligent
// Mail barcode (USPS-B-3200), the Australia Post customer barcodes, RM4SCC and POSTNET. Each
// takes the bars as letters (four-state 'F' full, 'A' ascender, 'D' descender, 'T' tracker;
// two-height 'T' tall, 'S' short) and answers what they carry, or why they carry nothing
// valid. They share nothing with the plug-in's encoders: the tables are the standards'.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace bcfilt_sim {

struct imail_reading {
    bool ok = false;
    std::string why;      // when not ok
    std::string tracking; // 20 digits
    std::string routing;  // 0, 5, 9 or 11 digits
    // As the bars carry them (also when not ok, as far as they were read): the ten 13-bit
    // characters A..J, the codewords (J doubled, A with 659 added when the frame check's bit 10
    // is set) and the 11-bit frame check sequence.
    std::array<unsigned, 10> characters{};
    std::array<unsigned, 10> codewords{};
    unsigned frame_check = 0;
    // The plug-in's data form: the routing code straight after the tracking code.
    std::string data() const { return tracking + routing; }
};

// 65 bars: bars -> characters -> codewords -> the 102-bit value -> tracking and routing code;
// the frame check sequence the characters carry must be the value's.
imail_reading decode_intelligent_mail(std::string_view bars);

struct auspost_reading {
    bool ok = false;
    std::string why;
    std::string fcc;  // format control code: "11", "45", "59", "62", "87" or "92"
    std::string dpid; // the 8-digit Delivery Point Identifier
    // Customer information (59 and 62). The bars do not say which table the field was
    // written in, and may read in both. n_info: the N-table reading (digits up to the first
    // filler bar), when the field reads as one. c_info: the C-table reading (every triple is a
    // C character) when the bar after the field's whole triples is filler; the filler at the
    // end is dropped in whole triples, so a final "z" (three trackers) reads as filler.
    std::optional<std::string> n_info;
    std::optional<std::string> c_info;
    // The information written so that libzint, which takes the table from the data's length,
    // draws the same field: the 8 or 15 digits of a full N field, else the field's triples as
    // 5 or 10 C characters (filler triples as "z"). Empty for 37 bars.
    std::string zint_info;
    // The data as the plug-in takes it: the identifier, then "," and the information (the N
    // reading where there is one) when the field holds any.
    std::string data() const;
};

// 37, 52 or 67 bars: start and stop bars, format control code, identifier, customer
// information and the Reed-Solomon parity over GF(64), which must be the data's.
auspost_reading decode_australia_post(std::string_view bars);

struct rm4scc_reading {
    bool ok = false;
    std::string why;
    std::string characters; // digits and capitals, without the check character
    char check = 0;         // the check character the bars carry
};

// A start bar, 4 bars per character (the last one the row/column check character), a stop bar.
rm4scc_reading decode_rm4scc(std::string_view bars);

struct postnet_reading {
    bool ok = false;
    std::string why;
    std::string digits; // without the check digit
    char check = 0;
};

// Two-height bars: a tall frame bar at each end and 5 bars per digit, the last digit the
// check digit that makes the sum a multiple of 10.
postnet_reading decode_postnet(std::string_view bars);

} // namespace bcfilt_sim
