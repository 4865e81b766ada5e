// The postal decoders on libzint's bars and on the published examples: what libzint encodes
// decodes to its data, and bars that are not a valid symbol say why.
#include "sim/scan/postal_decode.h"
#include "sim/scan/zint_patterns.h"

#include <zint.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace bcfilt_sim {
namespace {

std::string random_digits(std::mt19937& random, size_t count) {
    std::string digits;
    for (size_t i = 0; i < count; ++i)
        digits += char('0' + random() % 10);
    return digits;
}

// -- Intelligent Mail -------------------------------------------------------------------------

constexpr const char* example_tracking = "01234567094987654321";

// USPS-B-3200, appendix: the example tracking code with each form of routing code.
struct published_example {
    const char* routing;
    const char* bars;
};
const published_example published[] = {
    {"", "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
    {"01234", "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
    {"012345678", "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
    {"01234567891", "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
};

TEST(intelligent_mail_decode, published_examples) {
    for (const published_example& e : published) {
        const imail_reading r = decode_intelligent_mail(e.bars);
        ASSERT_TRUE(r.ok) << r.why;
        EXPECT_EQ(r.tracking, example_tracking);
        EXPECT_EQ(r.routing, e.routing);
        EXPECT_EQ(r.data(), std::string(example_tracking) + e.routing);
    }
}

TEST(intelligent_mail_decode, worked_example_steps) {
    // The appendix's intermediate values for the tracking code without routing code.
    const imail_reading r = decode_intelligent_mail(published[0].bars);
    ASSERT_TRUE(r.ok) << r.why;
    EXPECT_EQ(r.frame_check, 0x051u);
    EXPECT_EQ(r.codewords, (std::array<unsigned, 10>{0, 0, 0, 0, 559, 202, 508, 451, 124, 34}));
    EXPECT_EQ(r.characters, (std::array<unsigned, 10>{0x1FE0, 0x001F, 0x001F, 0x001F, 0x0ADB,
                                                      0x01A3, 0x1BC3, 0x1838, 0x012B, 0x0076}));
    EXPECT_EQ(decode_intelligent_mail(published[3].bars).frame_check, 0x751u);
}

TEST(intelligent_mail_decode, libzint_bars_decode_to_their_data) {
    std::mt19937 random(21);
    for (int n = 0; n < 400; ++n) {
        std::string tracking = random_digits(random, 20);
        tracking[1] = char('0' + random() % 5);
        const std::string routing =
            random_digits(random, std::array<size_t, 4>{0, 5, 9, 11}[n % 4]);
        const std::string data = routing.empty() ? tracking : tracking + "-" + routing;
        const imail_reading r = decode_intelligent_mail(zint_four_state(BARCODE_USPS_IMAIL, data));
        ASSERT_TRUE(r.ok) << data << ": " << r.why;
        EXPECT_EQ(r.tracking, tracking);
        EXPECT_EQ(r.routing, routing);
    }
    // The ends of the ranges.
    for (const std::string data :
         {"00000000000000000000", "00000000000000000000-00000", "00000000000000000000-99999",
          "00000000000000000000-000000000", "00000000000000000000-999999999",
          "00000000000000000000-00000000000", "94999999999999999999-99999999999"}) {
        const imail_reading r = decode_intelligent_mail(zint_four_state(BARCODE_USPS_IMAIL, data));
        ASSERT_TRUE(r.ok) << data << ": " << r.why;
        EXPECT_EQ(r.tracking + (r.routing.empty() ? "" : "-" + r.routing), data);
    }
}

TEST(intelligent_mail_decode, bars_that_are_no_symbol) {
    const std::string bars = published[1].bars;
    const struct {
        std::string bars;
        std::string why;
    } cases[] = {
        {bars.substr(1), "64 bars, not 65"},
        {bars + "T", "66 bars, not 65"},
        {"", "0 bars, not 65"},
        {std::string(bars).replace(10, 1, "X"), "a bar that is no four-state bar"},
        // All trackers: every character is 0 of 13 bits.
        {std::string(65, 'T'), "character A has 0 of 13 bits set"},
    };
    for (const auto& c : cases) {
        const imail_reading r = decode_intelligent_mail(c.bars);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.why, c.why);
    }
    // Any one bar changed: a character loses or gains a bit (no valid character), or the
    // frame check no longer matches; never a valid reading.
    for (size_t i = 0; i < bars.size(); ++i) {
        for (const char other : std::string("FADT")) {
            if (other == bars[i]) continue;
            std::string changed = bars;
            changed[i] = other;
            const imail_reading r = decode_intelligent_mail(changed);
            EXPECT_FALSE(r.ok) << "bar " << i << " as " << other;
            EXPECT_FALSE(r.why.empty());
        }
    }
    // Two characters swapped in value keep their bit counts: the frame check tells.
    std::string swapped = bars;
    std::swap(swapped[0], swapped[1]);
    const imail_reading r = decode_intelligent_mail(swapped);
    EXPECT_FALSE(r.ok);
}

// -- Australia Post -------------------------------------------------------------------------

struct auspost_case {
    int symbology;
    std::string zint_data;
    std::string fcc;
    std::string dpid;
    std::optional<std::string> n_info;
    std::optional<std::string> c_info;
};

TEST(australia_post_decode, libzint_bars_decode_to_their_data) {
    const auspost_case cases[] = {
        {BARCODE_AUSPOST, "39987520", "11", "39987520", {}, {}},
        {BARCODE_AUSREPLY, "12345678", "45", "12345678", {}, {}},
        {BARCODE_AUSROUTE, "12345678", "87", "12345678", {}, {}},
        {BARCODE_AUSREDIRECT, "12345678", "92", "12345678", {}, {}},
        // A full N field: its last bar is a digit's, so there is no C reading.
        {BARCODE_AUSPOST, "3998752012345678", "59", "39987520", "12345678", {}},
        {BARCODE_AUSPOST, "12345678ABCDE", "59", "12345678", {}, "ABCDE"},
        {BARCODE_AUSPOST, "12345678a #z9", "59", "12345678", {}, "a #z9"},
        {BARCODE_AUSPOST, "12345678123456789012345", "62", "12345678", "123456789012345", {}},
        // Ten capitals are 30 bars of 0..2: the same bars as 15 N digits.
        {BARCODE_AUSPOST, "12345678ABCDEFGHIJ", "62", "12345678", "001063135207270", "ABCDEFGHIJ"},
        // C characters that also read as N digits; a final "z" reads as filler.
        {BARCODE_AUSPOST, "12345678ABzzz", "59", "12345678", "001", "AB"},
        {BARCODE_AUSPOST, "12345678Zy9 #0aBcz", "62", "12345678", {}, "Zy9 #0aBc"},
        {BARCODE_AUSPOST, "12345678zzzzz", "59", "12345678", "", ""},
    };
    for (const auspost_case& c : cases) {
        const auspost_reading r = decode_australia_post(zint_four_state(c.symbology, c.zint_data));
        ASSERT_TRUE(r.ok) << c.zint_data << ": " << r.why;
        EXPECT_EQ(r.fcc, c.fcc) << c.zint_data;
        EXPECT_EQ(r.dpid, c.dpid) << c.zint_data;
        EXPECT_EQ(r.n_info, c.n_info) << c.zint_data;
        if (c.fcc == "62" && c.n_info && !c.c_info) {
            EXPECT_TRUE(r.c_info) << "15 N digits leave the filler bar";
        } else {
            EXPECT_EQ(r.c_info, c.c_info) << c.zint_data;
        }
        // What libzint is given for the field draws the same bars.
        if (c.symbology == BARCODE_AUSPOST) {
            EXPECT_EQ(zint_four_state(BARCODE_AUSPOST, r.dpid + r.zint_info),
                      zint_four_state(c.symbology, c.zint_data))
                << c.zint_data;
        }
    }
}

TEST(australia_post_decode, random_libzint_bars) {
    const std::string c_set = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 #";
    std::mt19937 random(5);
    for (int n = 0; n < 400; ++n) {
        const std::string dpid = random_digits(random, 8);
        const int kind = n % 5;
        std::string info;
        if (kind == 1 || kind == 3) {
            for (int i = 0; i < (kind == 1 ? 5 : 10); ++i)
                info += c_set[random() % c_set.size()];
        } else if (kind != 0) {
            info = random_digits(random, kind == 2 ? 8 : 15);
        }
        const auspost_reading r =
            decode_australia_post(zint_four_state(BARCODE_AUSPOST, dpid + info));
        ASSERT_TRUE(r.ok) << dpid + info << ": " << r.why;
        EXPECT_EQ(r.dpid, dpid);
        EXPECT_EQ(r.zint_info, info);
        // The reading in the table the data was written in.
        if (kind == 2 || kind == 4) {
            EXPECT_EQ(r.n_info, info);
        } else if (kind != 0) {
            ASSERT_TRUE(r.c_info);
            std::string unpadded = info;
            while (!unpadded.empty() && unpadded.back() == 'z')
                unpadded.pop_back();
            EXPECT_EQ(*r.c_info, unpadded);
        }
    }
}

TEST(australia_post_decode, bars_that_are_no_symbol) {
    const std::string standard = zint_four_state(BARCODE_AUSPOST, "39987520");
    const std::string customer = zint_four_state(BARCODE_AUSPOST, "12345678ABCDE");
    const auto with = [](std::string bars, size_t at, const std::string& instead) {
        return bars.replace(at, instead.size(), instead);
    };
    const struct {
        std::string bars;
        std::string why;
    } cases[] = {
        {standard.substr(1), "36 bars, not 37, 52 or 67"},
        {with(standard, 0, "F"), "no start or stop bars"},
        {with(standard, 35, "TT"), "no start or stop bars"},
        {with(standard, 3, "T"), "the format control code is no N-table pair"},
        // FCC 59 in 37 bars.
        {with(standard, 2, "ADTF"), "format control code 59 with 37 bars"},
        {with(standard, 2, "FFFF"), "format control code 00 with 37 bars"},
        {with(standard, 7, "T"), "the identifier is no N-table pairs"},
        {with(customer, 22, "T"), "Reed-Solomon parity symbol 1 is 41, the data's is 38"},
        {std::string(37, 'x'), "a bar that is no four-state bar"},
    };
    for (const auto& c : cases) {
        const auspost_reading r = decode_australia_post(c.bars);
        EXPECT_FALSE(r.ok) << c.bars;
        EXPECT_EQ(r.why, c.why) << c.bars;
    }
    // The parity catches any one bar changed from the format control code on.
    for (const std::string& bars : {standard, customer}) {
        for (size_t i = 2; i + 2 < bars.size(); ++i) {
            for (const char other : std::string("FADT")) {
                if (other == bars[i]) continue;
                std::string changed = bars;
                changed[i] = other;
                EXPECT_FALSE(decode_australia_post(changed).ok) << "bar " << i << " as " << other;
            }
        }
    }
}

// -- RM4SCC and POSTNET -------------------------------------------------------------------------

TEST(rm4scc_decode, libzint_bars_decode_to_their_data) {
    std::mt19937 random(8);
    std::vector<std::string> cases = {"000000", "123456", "999999", "SN34RD1A", "ZZ", "A1B2C3D4E5"};
    const std::string set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int n = 0; n < 200; ++n) {
        std::string data = n % 2 ? random_digits(random, 6) : "";
        for (int i = 0; n % 2 == 0 && i < 1 + n % 9; ++i)
            data += set[random() % set.size()];
        cases.push_back(data);
    }
    for (const std::string& data : cases) {
        const rm4scc_reading r = decode_rm4scc(zint_four_state(BARCODE_RM4SCC, data));
        ASSERT_TRUE(r.ok) << data << ": " << r.why;
        EXPECT_EQ(r.characters, data);
    }
    EXPECT_EQ(decode_rm4scc(zint_four_state(BARCODE_RM4SCC, "000000")).check, 'Z');
    EXPECT_EQ(decode_rm4scc(zint_four_state(BARCODE_RM4SCC, "123456")).check, '2');
}

TEST(rm4scc_decode, bars_that_are_no_symbol) {
    const std::string bars = zint_four_state(BARCODE_RM4SCC, "000000");
    // The check character Z (FFTT) becomes Y (FADT): a valid pattern, the wrong check.
    std::string wrong_check = bars;
    wrong_check.replace(25, 4, "FADT");
    std::string no_pattern = bars;
    no_pattern.replace(1, 4, "FFFF");
    const struct {
        std::string bars;
        std::string why;
    } cases[] = {
        {bars.substr(0, 29), "29 bars: not a start bar, 4 per character (at least two) and a "
                             "stop bar"},
        {"T" + bars.substr(1), "no start or stop bar"},
        {no_pattern, "character 1 is no RM4SCC pattern"},
        {wrong_check, "check character Y, the data's is Z"},
    };
    for (const auto& c : cases) {
        const rm4scc_reading r = decode_rm4scc(c.bars);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.why, c.why);
    }
}

TEST(postnet_decode, libzint_bars_decode_to_their_data) {
    std::mt19937 random(3);
    for (int n = 0; n < 100; ++n) {
        const std::string digits = random_digits(random, std::array<size_t, 3>{5, 9, 11}[n % 3]);
        const postnet_reading r = decode_postnet(zint_bar_heights(BARCODE_POSTNET, digits));
        ASSERT_TRUE(r.ok) << digits << ": " << r.why;
        EXPECT_EQ(r.digits, digits);
    }
    EXPECT_EQ(decode_postnet(zint_bar_heights(BARCODE_POSTNET, "12345")).check, '5');
}

TEST(postnet_decode, bars_that_are_no_symbol) {
    const std::string bars = zint_bar_heights(BARCODE_POSTNET, "12345"); // check digit 5
    std::string wrong_check = bars;
    wrong_check.replace(26, 5, "STSST"); // 4
    std::string no_pattern = bars;
    no_pattern.replace(1, 5, "TTTSS");
    const struct {
        std::string bars;
        std::string why;
    } cases[] = {
        {bars.substr(1), "31 bars: not two frame bars and 5 per digit"},
        {"S" + bars.substr(1), "no frame bars"},
        {no_pattern, "digit 1 is no POSTNET pattern"},
        {wrong_check, "check digit 4, the data's is 5"},
    };
    for (const auto& c : cases) {
        const postnet_reading r = decode_postnet(c.bars);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.why, c.why);
    }
}

} // namespace
} // namespace bcfilt_sim
