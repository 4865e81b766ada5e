// QR Code symbols from the encoder core, scanned: the data and options of
// a case, the symbol drawn as an image and read by zxing-cpp.
#pragma once

#include "matrix/qr_code.h"
#include "sim/scan/scan.h"
#include "tests/scan/module_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qr_scan_test {

using namespace bcfilt;

using bytes = std::vector<uint8_t>;

inline qr_workspace workspace;
inline binary_field field;

inline constexpr uint8_t fnc1 = 0x81;

inline bytes of(const std::string& text) {
    return {text.begin(), text.end()};
}

inline bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline qr_options with(int32_t mode, bool dense, bool gs1 = false, uint32_t eci = 0,
                       int32_t level = 1) {
    qr_options o;
    o.mode = mode, o.dense = dense, o.gs1 = gs1, o.eci = eci, o.ec_level = level;
    return o;
}

struct scanned {
    bool found = false;
    bcfilt_sim::found_symbol symbol;
    uint32_t version = 0;
};

inline scanned encode_and_scan(const bytes& data, const qr_options& options) {
    qr_symbol symbol;
    const error_code e = encode_qr_symbol(data, options, workspace, field, symbol);
    EXPECT_EQ(e, error_none);
    if (e != error_none) return {};
    const auto image = bcfilt_sim::test::module_matrix_image(symbol.modules, int(symbol.side),
                                                             int(symbol.side), 3);
    const auto found = bcfilt_sim::scan_page(image, {.formats = {"QRCode"}});
    if (found.size() != 1) return {};
    return {true, found[0], symbol.version};
}

} // namespace qr_scan_test
