// What a symbol adds to the filtered stream: one typical request per
// symbology identifier through the built plug-in, at the type's defaults.
// The table test prints docs/output-size.md's table (tools/output-size.sh
// takes it from there); the largest matrix symbols at the default module
// size are held under 16 KiB of stream.
#include "plugin_fixture.h"
#include "type_samples.h"

#include <cstdio>

using bcfilt_sim::bytes_of;
using bcfilt_sim::text_of;

namespace {

using type_samples::binary;
using type_samples::capitals;
using type_samples::counted;
using type_samples::digits;

constexpr size_t matrix_limit = 16 * 1024;
const std::string esc = "\x1b";
const std::string error_note = "NOTE \"";

// The filtered stream of `job` in a fresh printer.
std::string filtered(const std::string& job) {
    auto printer = started_printer();
    return text_of(printer->run(bytes_of(job)));
}

struct added_bytes {
    size_t first = 0;   // the job's first symbol
    size_t further = 0; // each further symbol of the same request
    bool refused = false;
};

// What `request` (ended by the text font's ESC) adds to the stream, alone
// and as the second of two.
added_bytes measure(const std::string& request) {
    const std::string one = request + type_samples::text_font;
    const size_t none = filtered(type_samples::text_font).size();
    const std::string once = filtered(one);
    const std::string twice = filtered(one + one);
    return {once.size() - none, twice.size() - once.size() - type_samples::text_font.size(),
            once.find(error_note) != std::string::npos};
}

// Data as the table shows it: printable bytes as they are, others as \xHH.
std::string shown(const std::string& data) {
    std::string out;
    for (const char c : data) {
        const auto b = static_cast<uint8_t>(c);
        if (b >= 32 && b < 127 && b != '|' && b != '`') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

TEST(output_size, table_of_every_symbology) {
    struct row {
        std::string identifiers, names, data;
        added_bytes bytes;
    };
    std::vector<row> rows;
    for (const auto& sample : type_samples::all()) {
        const added_bytes bytes = measure(type_samples::request(sample));
        EXPECT_FALSE(bytes.refused) << sample.identifier << " refused its sample";
        EXPECT_GT(bytes.first, 0u) << sample.identifier;
        // Neighbours with the same data and the same figures share a row.
        if (!rows.empty() && rows.back().data == sample.data &&
            rows.back().bytes.first == bytes.first && rows.back().bytes.further == bytes.further) {
            rows.back().identifiers += ", " + std::to_string(sample.identifier);
            rows.back().names += "; " + std::string(sample.name);
            continue;
        }
        rows.push_back({std::to_string(sample.identifier), sample.name, sample.data, bytes});
    }
    std::printf("| Identifiers | Symbology | Data | Data bytes | First symbol | Each further |\n");
    std::printf("|---|---|---|--:|--:|--:|\n");
    for (const row& r : rows)
        std::printf("| %s | %s | `%s` | %zu | %zu | %zu |\n", r.identifiers.c_str(),
                    r.names.c_str(), shown(r.data).c_str(), r.data.size(), r.bytes.first,
                    r.bytes.further);
}


// The largest symbols at the default module size (10 dots): Data Matrix
// 144 x 144 (3,116 digits, or 1,500 capitals: its data is ASCII-encoded, one
// codeword each) and QR Code version 40 at the default level M and byte mode
// (2,331 bytes, its capacity: one more is refused).
TEST(output_size, largest_matrix_symbols_stay_under_16_kib) {
    const struct {
        const char* name;
        std::string request;
        bool held = true; // to the 16 KiB limit
    } largest[] = {
        {"Data Matrix 144 x 144, 3,116 digits", esc + "(s24820T" + counted(digits(3116))},
        {"Data Matrix 144 x 144, 1,500 capitals", esc + "(s24820T" + counted(capitals(1500))},
        {"QR Code version 40-M, 2,331 bytes", esc + "(s24861T" + counted(binary(2331))},
        {"PDF417, 2,710 digits", esc + "(s24850T" + counted(digits(2710)), false},
        {"MaxiCode mode 4, 93 capitals", esc + "(s24800T1,1,4,,,," + capitals(93), false},
    };
    std::printf("| Largest symbol | First symbol | Each further |\n|---|--:|--:|\n");
    for (const auto& l : largest) {
        const added_bytes bytes = measure(l.request);
        std::printf("| %s | %zu | %zu |\n", l.name, bytes.first, bytes.further);
        EXPECT_FALSE(bytes.refused) << l.name;
        if (l.held) {
            EXPECT_LT(bytes.first, matrix_limit) << l.name;
        }
    }
    // Version 40 is the largest that holds 2,331 bytes at level M.
    EXPECT_TRUE(measure(esc + "(s24861T" + counted(binary(2332))).refused);
}

} // namespace
