// Data Matrix with every encodation: symbols of the mixed encodation read
// by zxing-cpp, their sizes against libzint's own mixed encodation and
// against plain ASCII on a corpus, and module for module against libzint
// where both choose the same codewords; GS1 and ECI as readers report them.

#include "matrix/data_matrix.h"
#include "sim/scan/scan.h"
#include "tests/scan/data_matrix_corpus.h"
#include "tests/scan/module_image.h"
#include "tests/unit/data_matrix_reader.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace bcfilt;
using bytes = std::vector<uint8_t>;

data_matrix_workspace workspace;
binary_field field;

bytes of(const std::string& text) {
    return {text.begin(), text.end()};
}

data_matrix_options mixed(uint32_t size_min = 1, uint32_t size_max = 24) {
    data_matrix_options options;
    options.all_encodations = true;
    options.size_min = size_min;
    options.size_max = size_max;
    return options;
}

uint32_t capacity_of(const data_matrix_result& result) {
    return result.error == error_none
               ? data_matrix_size_attributes(result.size_number).data_capacity
               : 0;
}

std::vector<bcfilt_sim::found_symbol> scan(const data_matrix_result& result, int scale = 3) {
    const auto image = bcfilt_sim::test::module_matrix_image(result.modules, int(result.width),
                                                             int(result.height), scale, 2);
    return bcfilt_sim::scan_page(
        image, {.try_harder = false, .try_rotate = false, .formats = {"DataMatrix"}});
}

// libzint's symbol for the data, with its automatic encodation, in one size
// (1..30) or the squares (0) or every size but the extended rectangles (-1).
struct zint_symbol_modules {
    bool ok = false;
    uint32_t capacity = 0;
    uint32_t width = 0, height = 0;
    bytes modules;
};

zint_symbol_modules zint_encode(const bytes& data, int size, const std::string& gs1 = "") {
    zint_symbol* z = ZBarcode_Create();
    z->symbology = BARCODE_DATAMATRIX;
    z->input_mode = gs1.empty() ? DATA_MODE : GS1_MODE | GS1NOCHECK_MODE;
    if (size > 0) z->option_2 = size;
    if (size == 0) z->option_3 = DM_SQUARE;
    const bytes input = gs1.empty() ? data : of(gs1);
    zint_symbol_modules out;
    if (ZBarcode_Encode(z, input.data(), int(input.size())) < ZINT_ERROR) {
        out.ok = true;
        out.width = uint32_t(z->width);
        out.height = uint32_t(z->rows);
        for (uint32_t n = 1; n <= data_matrix_size_count; ++n) {
            const auto s = data_matrix_size_attributes(n);
            if (s.rows == out.height && s.columns == out.width) out.capacity = s.data_capacity;
        }
        for (uint32_t row = 0; row < out.height; ++row)
            for (uint32_t column = 0; column < out.width; ++column)
                out.modules.push_back((z->encoded_data[row][column >> 3] >> (column & 7)) & 1);
    }
    ZBarcode_Delete(z);
    return out;
}

struct tally {
    uint32_t smaller = 0, equal = 0, larger = 0;
    void add(uint32_t ours, uint32_t theirs) {
        if (ours < theirs)
            ++smaller;
        else if (ours == theirs)
            ++equal;
        else
            ++larger;
    }
};

// Every corpus string in the squares (the barcode fonts' range) and in
// every size: never a larger symbol than libzint's, never one larger than
// plain ASCII, each read back exactly and scanned.
TEST(data_matrix_encodation_scan, corpus_against_libzint_and_ascii) {
    const auto corpus = data_matrix_test::corpus_maker(16022).make(1000);
    for (const int range : {0, -1}) {
        std::map<std::string, std::pair<tally, tally>> by_kind; // vs libzint, vs ASCII
        uint32_t ours_total = 0, zint_total = 0, ascii_total = 0, scanned = 0;
        for (size_t i = 0; i < corpus.size(); ++i) {
            const auto& entry = corpus[i];
            SCOPED_TRACE(entry.kind + " #" + std::to_string(i));
            data_matrix_options options = mixed(1, range == 0 ? 24 : 30);
            options.gs1 = entry.gs1;
            const auto result = encode_data_matrix(entry.data, options, workspace, field);
            const uint32_t ours = capacity_of(result);
            data_matrix_test::reading reading;
            if (ours != 0)
                reading = data_matrix_test::read_codewords({workspace.data_codewords.data(), ours});
            options.all_encodations = false;
            const uint32_t ascii =
                capacity_of(encode_data_matrix(entry.data, options, workspace, field));
            const auto zint = zint_encode(entry.data, range, entry.zint_gs1);

            ASSERT_TRUE(zint.ok || !ascii) << "libzint refused what ASCII holds";
            if (!zint.ok) continue;
            ASSERT_NE(ours, 0u) << "libzint holds it";
            EXPECT_TRUE(reading.ok);
            EXPECT_EQ(reading.bytes, entry.data);
            EXPECT_LE(ours, zint.capacity);
            if (ascii != 0) {
                EXPECT_LE(ours, ascii);
            }
            auto& [against_zint, against_ascii] = by_kind[entry.kind];
            against_zint.add(ours, zint.capacity);
            against_ascii.add(ours, ascii == 0 ? ~0u : ascii);
            ours_total += ours;
            zint_total += zint.capacity;
            ascii_total += ascii;
            {
                options.all_encodations = true;
                const auto found = scan(encode_data_matrix(entry.data, options, workspace, field));
                ASSERT_EQ(found.size(), 1u);
                bytes read_as = entry.data; // FNC1 as GS
                for (uint8_t& b : read_as)
                    if (entry.gs1 && b == data_matrix_fnc1_byte) b = 0x1D;
                EXPECT_EQ(found[0].bytes, read_as);
                EXPECT_EQ(found[0].symbology_identifier, entry.gs1 ? "]d2" : "]d1");
                ++scanned;
            }
        }
        std::printf("\nData Matrix sizes, %s: %u data codewords of symbol capacity (libzint %u,"
                    " ASCII %u); %u scanned\n",
                    range == 0 ? "squares 1..24" : "sizes 1..30", ours_total, zint_total,
                    ascii_total, scanned);
        std::printf("%-14s %9s %9s %9s   %9s %9s %9s\n", "", "< libzint", "= libzint", "> libzint",
                    "< ASCII", "= ASCII", "> ASCII");
        for (const auto& kind : data_matrix_test::corpus_kinds()) {
            const auto& [z, a] = by_kind[kind];
            std::printf("%-14s %9u %9u %9u   %9u %9u %9u\n", kind.c_str(), z.smaller, z.equal,
                        z.larger, a.smaller, a.equal, a.larger);
        }
        // Text gains on plain ASCII: most symbols of letters, a good share of the others.
        for (const char* kind : {"upper case", "lower case"})
            EXPECT_GT(by_kind[kind].second.smaller, 8 * by_kind[kind].second.equal) << kind;
        for (const char* kind : {"part labels", "URLs", "EDIFACT-like", "Latin-1", "binary"})
            EXPECT_GT(by_kind[kind].second.smaller, 30u) << kind;
        EXPECT_LT(ours_total, ascii_total * 85 / 100);
    }
}

// Where libzint's encodation and ours choose the same codewords, the same
// modules: a few symbols of each scheme (the reader tells which one ours used).
TEST(data_matrix_encodation_scan, schemes_match_libzint_module_for_module) {
    struct scheme_case {
        std::string data;
        uint32_t scheme; // data_matrix_test::read_* bit
    };
    const scheme_case cases[] = {
        {"SHIPPING LABEL 12345 ABCDE", data_matrix_test::read_c40},
        {"HELLO WORLD FROM THE PRINTER", data_matrix_test::read_c40},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJ", data_matrix_test::read_c40},
        {"hello world from the printer", data_matrix_test::read_text},
        {"lower case text with spaces", data_matrix_test::read_text},
        {"print this label for the box", data_matrix_test::read_text},
        {"ABC*DEF>GHI\r", data_matrix_test::read_x12},
        {"ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *",
         data_matrix_test::read_x12},
        {"ABC:DEF+GHI'JKL?MNO:PQR+STU'", data_matrix_test::read_edifact},
        {"UNH+1+ORDERS:D:96A:UN'BGM+220+128576+9'", data_matrix_test::read_edifact},
        {"\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0", data_matrix_test::read_base256},
        {"\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD",
         data_matrix_test::read_base256},
        {"1234567890", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const bytes data = of(c.data);
        const auto result = encode_data_matrix(data, mixed(), workspace, field);
        ASSERT_EQ(result.error, error_none);
        const auto reading = data_matrix_test::read_codewords(
            {workspace.data_codewords.data(), capacity_of(result)});
        EXPECT_EQ(reading.schemes, c.scheme);
        const auto zint = zint_encode(data, 0);
        ASSERT_TRUE(zint.ok);
        ASSERT_EQ(zint.width, result.width);
        ASSERT_EQ(zint.height, result.height);
        EXPECT_EQ(zint.modules, bytes(result.modules.begin(), result.modules.end()));
    }
}

// The end-of-data rules in the sizes that call for them, each symbol read
// by zxing-cpp.
TEST(data_matrix_encodation_scan, ends_of_data_scan) {
    struct end_case {
        std::string data;
        uint32_t size_number;
        bool gs1;
    };
    const end_case cases[] = {
        {"AIMAIM", 2, false},          // the last triple fills the symbol
        {"AIMAIMAI", 3, true},         // a pad Shift 1
        {"AIMAIMA", 3, true},          // the last byte in ASCII, no unlatch
        {"AIMAIMAIM", 4, false},       // unlatch and pads
        {"ABC*DEF>GHI\rA", 26, false}, // X12, the last byte in ASCII
        {"ABC:DEF+GHI'AB", 4, false},  // EDIFACT, two bytes in ASCII
        {"ABC:DEF+GHI'A", 4, false},   // EDIFACT, one byte in ASCII, a pad
        {"ABC:DEF+GHI'", 4, false},    // EDIFACT, two pads after the group
        {"ABC:DEF+GHI'A", 5, false},   // EDIFACT: a value and the unlatch
        {"ABC:DEF+GHI'AB", 5, false},
        {"ABC:DEF+GHI'ABC", 5, false},
        {std::string(278, '\xC8'), 16, false}, // Base256 to the symbol's end
        {std::string(277, '\xC8'), 16, false},
        {"hello world from the printer.", 6, false},
        {"UPPER lower 1234 \x81 \xC4\xE4", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 20) + " in size " + std::to_string(c.size_number));
        data_matrix_options options =
            c.size_number == 0 ? mixed() : mixed(c.size_number, c.size_number);
        options.gs1 = c.gs1;
        const bytes data = of(c.data);
        const auto result = encode_data_matrix(data, options, workspace, field);
        ASSERT_EQ(result.error, error_none);
        const auto found = scan(result);
        ASSERT_EQ(found.size(), 1u);
        bytes read_as = data;
        for (uint8_t& b : read_as)
            if (c.gs1 && b == data_matrix_fnc1_byte) b = 0x1D;
        EXPECT_EQ(found[0].bytes, read_as);
    }
}

TEST(data_matrix_encodation_scan, gs1_element_strings) {
    const std::string data = "0109501101530003171012311"
                             "0ABC123\x81"
                             "21XYZ";
    for (const bool all : {false, true})
        for (const bool append : {false, true}) {
            SCOPED_TRACE(std::to_string(all) + " " + std::to_string(append));
            data_matrix_options options = mixed();
            options.all_encodations = all;
            options.gs1 = true;
            options.structured_append = append;
            options.position = 1;
            options.count = 2;
            options.file_id_1 = options.file_id_2 = 5;
            const auto found = scan(encode_data_matrix(of(data), options, workspace, field));
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].symbology_identifier, "]d2");
            EXPECT_TRUE(found[0].gs1);
            EXPECT_EQ(found[0].text, "0109501101530003171012311"
                                     "0ABC123\x1D"
                                     "21XYZ");
            EXPECT_EQ(found[0].gs1_hri, "(01)09501101530003(17)101231(10)ABC123(21)XYZ");
            EXPECT_EQ(found[0].sequence_size, append ? 2 : -1);
        }
    // Without GS1, 0x81 is a byte like any other.
    const auto plain = scan(encode_data_matrix(of(data), mixed(), workspace, field));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].symbology_identifier, "]d1");
    EXPECT_EQ(plain[0].bytes, of(data));
}

TEST(data_matrix_encodation_scan, eci_character_sets) {
    struct eci_case {
        uint32_t eci;
        std::string data; // in that character set
        std::string text; // as UTF-8
    };
    const eci_case cases[] = {
        {26,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC"},
        {3,
         "Gr\xFC\xDF"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        // ISO/IEC 8859-5: "Привет".
        {7, "\xBF\xE0\xD8\xD2\xD5\xE2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
    };
    for (const auto& c : cases)
        for (const bool all : {false, true}) {
            SCOPED_TRACE(std::to_string(c.eci) + (all ? " mixed" : " ASCII"));
            data_matrix_options options = mixed();
            options.all_encodations = all;
            options.eci_given = true;
            options.eci = c.eci;
            const auto found = scan(encode_data_matrix(of(c.data), options, workspace, field));
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].text, c.text);
            // Latin-1 is the default, and zxing-cpp takes valid UTF-8 for
            // UTF-8 anyway: the Cyrillic shows the ECI at work, read as
            // Latin-1 without it.
            if (c.eci != 7) continue;
            options.eci_given = false;
            const auto latin1 = scan(encode_data_matrix(of(c.data), options, workspace, field));
            ASSERT_EQ(latin1.size(), 1u);
            EXPECT_NE(latin1[0].text, c.text);
        }
}

} // namespace
