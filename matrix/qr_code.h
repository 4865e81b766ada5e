// QR Code model 2 encoder (ISO/IEC 18004), versions 1 to 40: numeric,
// alphanumeric, byte and Kanji (Shift JIS) modes, an automatic split into
// byte and Kanji segments and a denser one into segments of every mode; GS1
// (FNC1 in first position) and ECI; the smallest version of a range; error
// correction; the mask with the lowest penalty, or a forced one.
#pragma once

#include "matrix/qr_tables.h"
#include "matrix/qr_workspace.h"
#include "matrix/reed_solomon.h"
#include "request/error_codes.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

// The code without a message of its own ("Internal error") that a bad version
// range answers.
inline constexpr error_code error_qr_version_range = error_code(8);

inline constexpr int32_t qr_mask_automatic = -1;

// The smallest quiet zone ISO/IEC 18004 asks around a symbol, in modules on
// every side (zint's output takes the same): an inverted symbol is printed
// in a dark surround this wide.
inline constexpr uint32_t qr_quiet_zone = 4;

// The options of one symbol, resolved (see resolve_qr_options).
struct qr_options {
    int32_t mode = qr_mode_byte; // qr_mode
    int32_t ec_level = 1;        // 0..3 for L, M, Q, H
    int32_t mask = qr_mask_automatic;
    int32_t size_min = 1; // version range
    int32_t size_max = int32_t(qr_version_count);
    int32_t version_limit = int32_t(qr_version_count);
    // Automatic mode with numeric, alphanumeric, byte and Kanji segments,
    // the shortest stream for each count-field group (other modes ignore it).
    bool dense = false;
    // FNC1 in first position; the byte 0x81 of the data is FNC1: '%' in
    // alphanumeric segments (a '%' of the data then "%%"), GS in byte
    // segments; numeric mode refuses it, Kanji mode reads pairs as ever.
    bool gs1 = false;
    // The ECI header first (before FNC1), 1 to 999999; 0 none. Under an ECI
    // other than 20 (Shift JIS) the automatic splits take no Kanji.
    uint32_t eci = 0;
};

// The options as a request gives them.
struct qr_given_options {
    int32_t ec_level = 0; // 1..4 for L, M, Q, H; 0 means M
    int32_t mode = 0;     // 0 automatic, 1 numeric, 2 alphanumeric, 3 byte, 4 Kanji
    int32_t mask = 0;     // 1..8 for masks 0..7; 0 automatic
    int32_t size_min = 0; // both 0: the whole range
    int32_t size_max = 0;
    bool whole_range = false; // the control command's size override
    int32_t version_limit = int32_t(qr_version_count);
    bool dense = false; // as in qr_options
    bool gs1 = false;
    uint32_t eci = 0;
};

// Checks and converts given options: level above 4 answers 3, mode 5 or more
// 7, a mask outside 0..8 10 ("Unknown mask"), a bad version range 8, an ECI
// above 999999 47. A minimum of 0 becomes 1 and a maximum of 0 the minimum.
error_code resolve_qr_options(const qr_given_options& given, qr_options& options);

struct qr_symbol {
    std::span<const uint8_t> modules; // side x side, in the workspace
    uint32_t side = 0;
    uint32_t version = 0;
    uint32_t mask = 0;
    uint8_t wrong_char = 0; // the byte refused with error 15
};

// Encodes `data` (hex escapes already decoded) into a symbol: the smallest
// version of the range, the mask with the lowest penalty (or the forced one,
// which needs no scoring). Answers 0 or an error, the symbol empty:
// - 3, 7, 10, 8, 47: level, mode, mask, version range, ECI out of bounds;
// - 15: a byte the numeric or alphanumeric mode lacks (in symbol.wrong_char);
// - 17, 25: Kanji mode with an odd byte count, or a pair that is no Kanji;
// - -4, -3: the data does not fit. Modes 1-4 answer -4 when the range ends at
//   40, -3 when it ends below; automatic mode (dense too) answers -4 when
//   version 40 is too small whatever the range, -3 when only versions past
//   the range hold it;
// - 28: the field tables.
error_code encode_qr_symbol(std::span<const uint8_t> data, const qr_options& options,
                            qr_workspace& workspace, binary_field& field, qr_symbol& symbol);

} // namespace bcfilt
