// The dense automatic mode against libzint's automatic mode and the byte and
// Kanji automatic mode, on 1,000 strings made from a fixed seed: it never
// takes a larger version than either, and every symbol of it scans. Prints
// the table of smaller / equal / larger versions per kind of data.
#include "matrix/qr_code.h"
#include "sim/scan/scan.h"
#include "tests/scan/module_image.h"

#include <zint.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace bcfilt;

namespace {

using bytes = std::vector<uint8_t>;

qr_workspace workspace;
binary_field field;

constexpr uint8_t fnc1 = 0x81, group_separator = 0x1D;

enum kind { digits, capitals, upper_urls, lower_urls, gs1, kanji, binary, numbers_in_text };
constexpr std::array<const char*, 8> kind_names = {"digits",
                                                   "capitals",
                                                   "URLs, upper case",
                                                   "URLs, lower case",
                                                   "GS1 element strings",
                                                   "Shift JIS Kanji text",
                                                   "mixed binary",
                                                   "numbers among text"};
constexpr uint32_t per_kind = 125;

// Pieces drawn from raw mt19937 words (its sequence is the same everywhere,
// unlike the library's distributions).
struct maker {
    std::mt19937 random{20270104};
    uint32_t below(uint32_t n) { return uint32_t(random() % n); }
    char pick(const std::string& set) { return set[below(uint32_t(set.size()))]; }
    void text(bytes& out, const std::string& set, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            out.push_back(uint8_t(pick(set)));
    }
    void word(bytes& out, const std::string& text) {
        out.insert(out.end(), text.begin(), text.end());
    }
    void number(bytes& out, uint32_t n) { text(out, "0123456789", n); }

    // A Shift JIS character: hiragana, katakana or a first-level Kanji.
    void shift_jis(bytes& out) {
        switch (below(4)) {
        case 0: out.push_back(0x82), out.push_back(uint8_t(0x9F + below(0x53))); break;
        case 1: out.push_back(0x83), out.push_back(uint8_t(0x40 + below(0x3F))); break;
        default: {
            out.push_back(uint8_t(0x89 + below(15)));
            const uint8_t trail = uint8_t(0x40 + below(0xBC));
            out.push_back(trail == 0x7F ? 0x80 : trail);
        }
        }
    }

    bytes make(kind k) {
        const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                          lower = "abcdefghijklmnopqrstuvwxyz";
        bytes out;
        switch (k) {
        case digits: number(out, 1 + below(below(4) == 0 ? 1200 : 120)); break;
        case capitals:
            for (uint32_t words = 1 + below(30); words > 0; --words) {
                if (below(3) == 0)
                    number(out, 1 + below(12));
                else
                    text(out, upper, 1 + below(9));
                out.push_back(uint8_t(pick(" -./:$%*+")));
            }
            break;
        case upper_urls:
        case lower_urls: {
            const std::string& letters = k == upper_urls ? upper : lower;
            word(out, k == upper_urls ? "HTTPS://" : "https://");
            text(out, letters, 3 + below(12));
            word(out, k == upper_urls ? ".COM" : ".com");
            for (uint32_t parts = below(6); parts > 0; --parts) {
                out.push_back('/');
                if (below(2) == 0)
                    number(out, 1 + below(14));
                else
                    text(out, letters, 1 + below(10));
            }
            if (below(2) == 0) {
                word(out, k == upper_urls ? "?ID=" : "?id=");
                number(out, 4 + below(10));
            }
            break;
        }
        case gs1: {
            word(out, "01");
            number(out, 14);
            if (below(2) == 0) word(out, "17"), number(out, 6);
            if (below(3) == 0) word(out, "3103"), number(out, 6);
            const std::string batch = upper + lower + "0123456789-%/";
            for (uint32_t fields = 1 + below(3); fields > 0; --fields) {
                word(out, below(2) == 0 ? "10" : "21");
                if (below(2) == 0)
                    number(out, 1 + below(20));
                else
                    text(out, batch, 1 + below(20));
                if (fields > 1) out.push_back(fnc1);
            }
            break;
        }
        case kanji:
            for (uint32_t n = 1 + below(below(4) == 0 ? 400 : 60); n > 0; --n) {
                const uint32_t r = below(12);
                if (r == 0)
                    number(out, 1 + below(6));
                else if (r == 1)
                    out.push_back(' ');
                else
                    shift_jis(out);
            }
            break;
        case binary:
            for (uint32_t runs = 1 + below(12); runs > 0; --runs) {
                const uint32_t length = 1 + below(30);
                switch (below(4)) {
                case 0: number(out, length); break;
                case 1: text(out, upper + " ", length); break;
                case 2:
                    for (uint32_t i = 0; i < length; ++i)
                        shift_jis(out);
                    break;
                default:
                    for (uint32_t i = 0; i < length; ++i)
                        out.push_back(uint8_t(random()));
                }
            }
            break;
        case numbers_in_text:
            for (uint32_t words = 1 + below(25); words > 0; --words) {
                if (below(3) == 0)
                    number(out, 1 + below(16));
                else
                    text(out, lower + upper.substr(0, 3), 1 + below(9));
                out.push_back(uint8_t(pick(" ,;.-")));
            }
            break;
        }
        return out;
    }
};

// The version of our symbol, 0 when there is none.
uint32_t our_version(const bytes& data, const qr_options& options, qr_symbol& symbol) {
    return encode_qr_symbol(data, options, workspace, field, symbol) == error_none ? symbol.version
                                                                                   : 0;
}

// libzint's automatic mode: GS1 data with bracketed AIs, other data as bytes
// with Shift JIS pairs as Kanji.
uint32_t zint_version(const bytes& data, bool is_gs1, int level) {
    std::string input;
    if (is_gs1) {
        // "01" + 14 digits, then fields "17", "3103", "10"/"21" as the maker writes them.
        std::string plain(data.begin(), data.end());
        size_t at = 0;
        auto field = [&](size_t ai_length, size_t value_length) {
            input += "[" + plain.substr(at, ai_length) + "]" +
                     plain.substr(at + ai_length, value_length);
            at += ai_length + value_length;
        };
        field(2, 14);
        if (plain.compare(at, 2, "17") == 0) field(2, 6);
        if (plain.compare(at, 4, "3103") == 0) field(4, 6);
        while (at < plain.size()) {
            const size_t end = plain.find(char(fnc1), at);
            const size_t value = (end == std::string::npos ? plain.size() : end) - at - 2;
            field(2, value);
            if (end != std::string::npos) ++at;
        }
    } else {
        input.assign(data.begin(), data.end());
    }
    zint_symbol* z = ZBarcode_Create();
    z->symbology = BARCODE_QRCODE;
    z->input_mode = is_gs1 ? GS1_MODE | GS1NOCHECK_MODE : DATA_MODE;
    z->option_1 = level + 1;
    z->option_3 = ZINT_FULL_MULTIBYTE;
    const int rc =
        ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(input.data()), int(input.size()));
    const uint32_t version = rc < ZINT_ERROR ? uint32_t(z->width - 17) / 4 : 0;
    ZBarcode_Delete(z);
    return version;
}

bool scans_as(const qr_symbol& symbol, const bytes& data, bool is_gs1) {
    const auto image = bcfilt_sim::test::module_matrix_image(symbol.modules, int(symbol.side),
                                                             int(symbol.side), 2);
    const auto found = bcfilt_sim::scan_page(image, {.formats = {"QRCode"}});
    bytes want = data;
    for (uint8_t& b : want)
        if (is_gs1 && b == fnc1) b = group_separator;
    return found.size() == 1 && found[0].bytes == want && found[0].gs1 == is_gs1;
}

struct tally {
    std::array<uint32_t, 3> zint{}, today{}; // smaller, equal, larger
    void add(std::array<uint32_t, 3>& t, uint32_t ours, uint32_t theirs) {
        ++t[ours < theirs ? 0 : ours == theirs ? 1 : 2];
    }
};

TEST(qr_dense_corpus, never_a_larger_version_than_libzint_or_the_byte_kanji_split) {
    maker make;
    std::array<tally, kind_names.size()> table{};
    uint32_t total = 0;
    for (uint32_t i = 0; i < per_kind * kind_names.size(); ++i) {
        const kind k = kind(i % kind_names.size());
        const bytes data = make.make(k);
        const int level = int(i / kind_names.size() % 4);
        const bool is_gs1 = k == gs1;
        qr_options dense;
        dense.mode = qr_mode_automatic, dense.ec_level = level, dense.dense = true;
        dense.gs1 = is_gs1;
        qr_symbol symbol;
        const uint32_t ours = our_version(data, dense, symbol);
        ASSERT_NE(ours, 0u) << kind_names[k] << " #" << i;
        EXPECT_TRUE(scans_as(symbol, data, is_gs1)) << kind_names[k] << " #" << i;

        const uint32_t theirs = zint_version(data, is_gs1, level);
        ASSERT_NE(theirs, 0u) << kind_names[k] << " #" << i;
        EXPECT_LE(ours, theirs) << kind_names[k] << " #" << i << ": " << data.size() << " bytes";
        table[k].add(table[k].zint, ours, theirs);

        // Today's byte and Kanji split of the same data (GS1: GS between fields).
        bytes plain = data;
        for (uint8_t& b : plain)
            if (is_gs1 && b == fnc1) b = group_separator;
        qr_options automatic = dense;
        automatic.dense = automatic.gs1 = false;
        qr_symbol other;
        uint32_t today = our_version(plain, automatic, other);
        if (today == 0) today = qr_version_count + 1; // too long for it
        EXPECT_LE(ours, today) << kind_names[k] << " #" << i;
        table[k].add(table[k].today, ours, today);
        ++total;
    }
    std::printf(
        "\n%-22s | vs libzint: smaller equal larger | vs byte/Kanji: smaller equal larger\n",
        "dense mode, versions");
    for (size_t k = 0; k < table.size(); ++k) {
        const tally& t = table[k];
        std::printf("%-22s | %19u %5u %6u | %22u %5u %6u\n", kind_names[k], t.zint[0], t.zint[1],
                    t.zint[2], t.today[0], t.today[1], t.today[2]);
    }
    EXPECT_EQ(total, 1000u);
}

} // namespace
