// QR Code's dense split with arbitrary data: the first byte chooses the
// count-field group, GS1 and whether Kanji may be taken (and, for the whole
// symbol, the level and an ECI); the rest is the data, its bytes from 0xF0
// on turned into Shift JIS pairs when bit 6 of the first byte is set. The split's stream must read
// back as the data, take exactly the bits the split answers, no more than
// the byte and Kanji split's, and, for short data, the fewest bits any
// split has. The symbol's data codewords must read back too.
#include "matrix/qr_code.h"
#include "matrix/qr_mixed.h"
#include "tests/unit/qr_stream_reader.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bcfilt::qr_workspace workspace;
bcfilt::binary_field field;
std::array<uint8_t, bcfilt::qr_mixed_scratch_bytes> scratch;
std::array<uint16_t, bcfilt::qr_max_segments> entries;
std::vector<uint8_t> stream(bcfilt::qr_max_data_length * 4 + 64);

// Names the line of a failed check: several checks share the one abort.
void require(bool condition, unsigned line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "qr_dense_fuzz: the check at line %u failed\n", line);
    std::abort();
}

constexpr std::array<uint32_t, 8> ecis = {0, 3, 20, 26, 127, 128, 16384, 999999};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t size) {
    using namespace bcfilt;
    if (size < 1) return 0;
    const uint8_t choice = raw[0];
    std::vector<uint8_t> data;
    for (size_t i = 1; i < size; ++i) {
        // Bytes from 0xF0 on become a Kanji pair of the first range.
        if (raw[i] >= 0xF0 && (choice & 0x40) != 0) {
            data.push_back(uint8_t(0x88 + (raw[i] & 7)));
            data.push_back(uint8_t(0x40 + raw[i] * 11 % 0xBD));
        } else {
            data.push_back(raw[i]);
        }
    }
    const uint32_t group = choice % 3;
    const qr_data_form form{.gs1 = (choice & 4) != 0, .kanji = (choice & 8) != 0};

    const uint32_t bits = qr_split_mixed(data, group, form, scratch);
    if (data.size() > qr_max_data_length) {
        require(bits == qr_split_overflow);
        return 0;
    }
    const auto modes = std::span(scratch).first(data.size());
    qr_bit_writer writer(stream);
    qr_write_prefix(writer, 0, form.gs1);
    qr_write_mixed(writer, data, group, form.gs1, modes);
    const uint32_t written = writer.bit_count();
    require(!writer.overflowed() && written == bits + qr_prefix_bits(0, form.gs1));
    writer.put(0, (8 - written % 8) % 8);
    // A split that fits the group's largest symbol has every count within
    // its field (longer ones are never written).
    if (written <= qr_data_codewords(qr_group_last_version[group], 0) * 8) {
        const test::read_stream read = test::read_qr_stream(stream, written, group);
        require(read.ok && read.gs1 == form.gs1 && read.bytes == test::as_read(data, form.gs1));
    }

    uint32_t count = 0;
    const uint32_t byte_kanji = qr_split_automatic(data, group, entries, count, form);
    require(byte_kanji == qr_split_overflow || bits <= byte_kanji);
    if (data.size() <= 300) require(bits == test::reference_split_bits(data, group, form));

    // The whole symbol, its stream read back from the data codewords.
    qr_options options;
    options.mode = qr_mode_automatic, options.dense = true, options.gs1 = form.gs1;
    options.ec_level = int32_t(choice >> 4 & 3);
    options.eci = ecis[(choice >> 5 & 4) | (choice & 3)];
    qr_symbol symbol;
    const error_code e = encode_qr_symbol(data, options, workspace, field, symbol);
    if (e != error_none) {
        require(e == error_target_too_long_matrix && symbol.modules.empty());
        return 0;
    }
    const uint32_t codewords = qr_data_codewords(symbol.version, uint32_t(options.ec_level));
    const test::read_stream whole =
        test::read_qr_stream(std::span(workspace.data_codewords).first(codewords), codewords * 8,
                             qr_count_group(symbol.version));
    require(whole.ok && whole.eci == options.eci && whole.gs1 == form.gs1);
    require(whole.bytes == test::as_read(data, form.gs1));
    require(
        symbol.version == 1 ||
        qr_data_codewords(symbol.version - 1, uint32_t(options.ec_level)) * 8 <
            qr_prefix_bits(options.eci, form.gs1) +
                qr_split_mixed(data, qr_count_group(symbol.version - 1),
                               {.gs1 = form.gs1, .kanji = options.eci == 0 || options.eci == 20},
                               scratch));
    return 0;
}
