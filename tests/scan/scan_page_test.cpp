#include "sim/scan/scan.h"
#include "tests/scan/page_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>

namespace bcfilt_sim {
namespace {

using test::letter_page;
using test::place;
using test::placed;
using test::symbol_request;

const found_symbol* find_text(const std::vector<found_symbol>& found, const std::string& text) {
    for (const auto& s : found)
        if (s.text == text) return &s;
    return nullptr;
}

// The reported box lies within what zint drew and covers most of its width or height.
void expect_at(const found_symbol& s, const placed& p) {
    const int slack = 3;
    EXPECT_GE(s.left, p.left - slack) << s.text;
    EXPECT_GE(s.top, p.top - slack) << s.text;
    EXPECT_LE(s.right, p.right + slack) << s.text;
    EXPECT_LE(s.bottom, p.bottom + slack) << s.text;
    EXPECT_GE(std::max(double(s.right - s.left) / (p.right - p.left),
                       double(s.bottom - s.top) / (p.bottom - p.top)),
              0.6)
        << s.text;
}

std::vector<found_symbol> timed_scan(const page_image& page, const scan_options& options = {}) {
    const auto start = std::chrono::steady_clock::now();
    auto found = scan_page(page, options);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::cout << "[ scan     ] " << page.width << "x" << page.height << " at " << page.dpi
              << " dpi: " << found.size() << " symbols in " << long(took.count()) << " ms\n";
    return found;
}

TEST(scan_page, finds_every_linear_symbol_on_a_letter_page) {
    auto page = letter_page();
    struct expected {
        std::string format, text;
        placed where;
    };
    std::vector<expected> want = {
        {"Code128", "INV-2024-00017", place(page, 300, 300, {BARCODE_CODE128, "INV-2024-00017"})},
        {"Code39", "AB+C", place(page, 2900, 300, {BARCODE_CODE39, "AB+C"})},
        {"Code93", "CODE93 TEST", place(page, 300, 1300, {BARCODE_CODE93, "CODE93 TEST"})},
        {"ITF", "12345678", place(page, 2900, 1300, {BARCODE_C25INTER, "12345678"})},
        {"Codabar", "A40156B", place(page, 300, 2300, {BARCODE_CODABAR, "A40156B"})},
        {"EAN-8", "12345670", place(page, 2900, 2300, {BARCODE_EANX, "1234567", 8})},
        {"UPC-A", "012345678905", place(page, 300, 3300, {BARCODE_UPCA, "01234567890", 8})},
        {"UPC-E", "01234565", place(page, 2900, 3300, {BARCODE_UPCE, "123456", 8})},
        {"EAN-13", "5901234123457", place(page, 300, 4500, {BARCODE_EANX, "590123412345", 8})},
    };
    test::place_text(page, 300, 5800, 4400, 6);

    const auto found = timed_scan(page);
    EXPECT_EQ(found.size(), want.size());
    for (const auto& w : want) {
        const auto* s = find_text(found, w.text);
        ASSERT_NE(s, nullptr) << w.format << " " << w.text;
        EXPECT_EQ(s->format, w.format);
        EXPECT_FALSE(s->gs1);
        expect_at(*s, w.where);
    }
}

TEST(scan_page, two_identical_symbols_are_both_found) {
    // zxing-cpp 1.4's own multi-symbol merge aborts on these.
    auto page = letter_page();
    const auto a = place(page, 600, 600, {BARCODE_CODE128, "SAME"});
    const auto b = place(page, 600, 1600, {BARCODE_CODE128, "SAME"});
    const auto c = place(page, 3000, 600, {BARCODE_CODE128, "SAME"});
    const auto found = timed_scan(page);
    ASSERT_EQ(found.size(), 3u);
    expect_at(found[0], a);
    expect_at(found[1], c);
    expect_at(found[2], b);
}

TEST(scan_page, code39_plain_and_full_ascii) {
    auto page = letter_page();
    place(page, 400, 400, {BARCODE_CODE39, "AB+C"});
    place(page, 400, 1400, {BARCODE_EXCODE39, "Hello, World!"});

    auto found = timed_scan(page);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].text, "AB+C");
    EXPECT_EQ(found[0].code39_plain, "AB+C");
    EXPECT_EQ(found[0].code39_full_ascii, "ABc");
    EXPECT_EQ(found[1].format, "Code39");
    EXPECT_EQ(found[1].text, "H+E+L+L+O/L W+O+R+L+D/A");
    EXPECT_EQ(found[1].code39_full_ascii, "Hello, World!");

    scan_options extended;
    extended.code39_extended = true;
    found = scan_page(page, extended);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].text, "ABc");
    EXPECT_EQ(found[0].code39_plain, "AB+C");
    EXPECT_EQ(found[1].text, "Hello, World!");
    EXPECT_EQ(std::string(found[1].bytes.begin(), found[1].bytes.end()), "Hello, World!");
}

TEST(scan_page, code39_full_ascii_table) {
    EXPECT_EQ(code39_full_ascii("%U$A$Z%A%E"), std::string("\0\x01\x1a\x1b\x1f", 5));
    EXPECT_EQ(code39_full_ascii("/A/O/Z%F%J%V%K%O%W%P%T"), "!/:;?@[_`{\x7f");
    EXPECT_EQ(code39_full_ascii("+A+Z-. 09AZ"), "az-. 09AZ");
    EXPECT_EQ(code39_full_ascii("A+"), std::nullopt);
    EXPECT_EQ(code39_full_ascii("+1"), std::nullopt);
    EXPECT_EQ(code39_full_ascii("/P"), std::nullopt);
}

TEST(scan_page, code39_full_ascii_agrees_with_zint_for_all_of_ascii) {
    auto page = letter_page();
    std::string all;
    for (int c = 0; c < 128; ++c)
        all += char(c);
    std::vector<std::string> parts;
    for (size_t i = 0; i < all.size(); i += 32) {
        parts.push_back(all.substr(i, 32));
        place(page, 300, 300 + int(i / 32) * 900, {BARCODE_EXCODE39, parts.back(), 4});
    }
    scan_options extended;
    extended.code39_extended = true;
    const auto found = scan_page(page, extended);
    ASSERT_EQ(found.size(), parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(found[i].text, parts[i]) << i;
        EXPECT_EQ(std::string(found[i].bytes.begin(), found[i].bytes.end()), parts[i]) << i;
    }
}

TEST(scan_page, gs1_128_content) {
    auto page = letter_page();
    const auto where =
        place(page, 500, 500, {BARCODE_GS1_128, "[01]09501101530003[10]ABC[21]12345", 6, GS1_MODE});
    const auto found = timed_scan(page);
    ASSERT_EQ(found.size(), 1u);
    const auto& s = found[0];
    EXPECT_EQ(s.format, "Code128");
    EXPECT_TRUE(s.gs1);
    EXPECT_EQ(s.symbology_identifier, "]C1");
    EXPECT_EQ(s.text, "010950110153000310ABC\x1d"
                      "2112345");
    EXPECT_EQ(s.gs1_hri, "(01)09501101530003(10)ABC(21)12345");
    expect_at(s, where);
}

TEST(scan_page, ean13_with_five_digit_add_on) {
    auto page = letter_page();
    const auto where = place(page, 700, 900, {BARCODE_EANX, "590123412345+51234", 8});
    place(page, 700, 2500, {BARCODE_UPCA, "01234567890+12", 8});
    const auto found = timed_scan(page);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].format, "EAN-13");
    EXPECT_EQ(found[0].text, "5901234123457 51234");
    EXPECT_EQ(found[0].add_on, "51234");
    EXPECT_EQ(found[0].symbology_identifier, "]E3");
    expect_at(found[0], where);
    EXPECT_EQ(found[1].format, "UPC-A");
    EXPECT_EQ(found[1].add_on, "12");
}

TEST(scan_page, matrix_symbols_share_a_page_with_linear_ones) {
    auto page = letter_page();
    test::place_text(page, 300, 200, 4500, 8, 7);
    const placed dm = place(page, 400, 1400, {BARCODE_DATAMATRIX, "Invoice 2024-00017", 10});
    const placed qr = place(page, 2200, 1400, {BARCODE_QRCODE, "https://example.com/i/17", 10});
    const placed pdf = place(page, 400, 3000, {BARCODE_PDF417, "PDF417 invoice data", 6});
    const placed c128 = place(page, 2600, 3000, {BARCODE_CODE128, "INV-17"});
    const placed small_dm = place(page, 3800, 1400, {BARCODE_DATAMATRIX, "small", 4});
    test::place_text(page, 300, 4200, 4500, 8, 9);

    const auto found = timed_scan(page);
    EXPECT_EQ(found.size(), 5u);
    const std::vector<std::pair<std::string, placed>> want = {{"Invoice 2024-00017", dm},
                                                              {"https://example.com/i/17", qr},
                                                              {"PDF417 invoice data", pdf},
                                                              {"INV-17", c128},
                                                              {"small", small_dm}};
    for (const auto& [text, where] : want) {
        const auto* s = find_text(found, text);
        ASSERT_NE(s, nullptr) << text;
        expect_at(*s, where);
    }
    EXPECT_EQ(find_text(found, "Invoice 2024-00017")->format, "DataMatrix");
    EXPECT_EQ(find_text(found, "https://example.com/i/17")->format, "QRCode");
    EXPECT_EQ(find_text(found, "PDF417 invoice data")->format, "PDF417");
}

TEST(scan_page, gs1_in_matrix_symbols) {
    auto page = letter_page();
    place(page, 400, 400, {BARCODE_DATAMATRIX, "[01]09501101530003[17]250101", 8, GS1_MODE});
    place(page, 2400, 400, {BARCODE_QRCODE, "[01]09501101530003[10]AB1", 8, GS1_MODE});
    const auto found = timed_scan(page);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].format, "DataMatrix");
    EXPECT_TRUE(found[0].gs1);
    EXPECT_EQ(found[0].gs1_hri, "(01)09501101530003(17)250101");
    EXPECT_EQ(found[1].format, "QRCode");
    EXPECT_TRUE(found[1].gs1);
    EXPECT_EQ(found[1].gs1_hri, "(01)09501101530003(10)AB1");
}

// Draws a rectangle outline, as a table cell's rules.
void frame(page_image& page, test::placed b, int line = 4) {
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            if (x < b.left + line || x >= b.right - line || y < b.top + line ||
                y >= b.bottom - line)
                page.gray[size_t(y) * size_t(page.width) + size_t(x)] = 0;
}

TEST(scan_page, invoice_page_with_text_rules_and_symbols) {
    auto page = letter_page();
    test::place_text(page, 300, 300, 4500, 12, 11);
    const auto order = place(page, 300, 1650, {BARCODE_CODE128, "INV-00017"});
    // A DataMatrix on a line of text, a few millimetres from the words on either side.
    test::place_text(page, 1500, 1650, 1500, 2, 5);
    const auto dm = place(page, 3100, 1650, {BARCODE_DATAMATRIX, "INV-00017 DM", 8});
    test::place_text(page, 3500, 1650, 1300, 2, 6);
    test::place_text(page, 300, 2100, 4500, 30, 12);
    // A table cell around a DataMatrix and an ITF-14 with its bearer box.
    frame(page, {200, 5000, 2600, 6400});
    const auto boxed = place(page, 400, 5200, {BARCODE_DATAMATRIX, "in a box", 8});
    const auto itf14 = place(page, 400, 5700, {BARCODE_ITF14, "1234567890123", 4});
    const auto ean = place(page, 2900, 5000, {BARCODE_EANX, "590123412345+12", 8});
    const auto qr = place(page, 4300, 5000, {BARCODE_QRCODE, "qr", 8});

    const auto found = timed_scan(page);
    EXPECT_EQ(found.size(), 6u);
    const std::vector<std::pair<std::string, test::placed>> want = {
        {"INV-00017", order},      {"INV-00017 DM", dm},      {"in a box", boxed},
        {"12345678901231", itf14}, {"5901234123457 12", ean}, {"qr", qr}};
    for (const auto& [text, where] : want) {
        const auto* s = find_text(found, text);
        ASSERT_NE(s, nullptr) << text;
        expect_at(*s, where);
    }
}

TEST(scan_page, symbols_against_a_frame_line_and_empty_frames) {
    auto page = letter_page();
    frame(page, {300, 300, 4800, 2600});
    // Half a millimetre inside the frame's lines: their ink joins the frame's.
    const auto dm = place(page, 316, 316, {BARCODE_DATAMATRIX, "against the frame", 8});
    const auto code128 = place(page, 2000, 316, {BARCODE_CODE128, "UNDER THE LINE", 6});
    // Frames, one inside the other, around nothing.
    frame(page, {300, 3000, 4800, 6000});
    frame(page, {600, 3300, 4500, 5700}, 12);

    const auto found = timed_scan(page);
    EXPECT_EQ(found.size(), 2u);
    for (const auto& [text, where] : std::vector<std::pair<std::string, test::placed>>{
             {"against the frame", dm}, {"UNDER THE LINE", code128}}) {
        const auto* s = find_text(found, text);
        ASSERT_NE(s, nullptr) << text;
        expect_at(*s, where);
    }
}

TEST(scan_page, large_and_small_modules) {
    auto page = letter_page();
    const auto big = place(page, 100, 100, {BARCODE_CODE39, "BIG", 24});
    const auto tiny = place(page, 100, 2000, {BARCODE_CODE128, "TINY 2PX", 2});
    const auto big_dm = place(page, 100, 3000, {BARCODE_DATAMATRIX, "big dm", 40});
    const auto big_qr = place(page, 3000, 3000, {BARCODE_QRCODE, "big qr", 40});
    const auto maxi = place(page, 100, 5500, {BARCODE_MAXICODE, "maxicode test", 4});
    const auto found = timed_scan(page);
    EXPECT_EQ(found.size(), 5u);
    for (const auto& [text, where] : std::vector<std::pair<std::string, test::placed>>{
             {"BIG", big}, {"TINY 2PX", tiny}, {"big dm", big_dm}, {"big qr", big_qr}}) {
        const auto* s = find_text(found, text);
        ASSERT_NE(s, nullptr) << text;
        expect_at(*s, where);
    }
    // zxing-cpp returns MaxiCode's structured message with its control characters.
    const auto maxicode = std::find_if(
        found.begin(), found.end(), [](const found_symbol& s) { return s.format == "MaxiCode"; });
    ASSERT_NE(maxicode, found.end());
    EXPECT_NE(maxicode->text.find("maxicode test"), std::string::npos);
    EXPECT_GE(maxicode->right, maxi.left);
}

TEST(scan_page, page_at_300_dpi) {
    auto page = letter_page(300);
    const auto a = place(page, 150, 150, {BARCODE_CODE128, "LOW-RES 300", 4});
    const auto b = place(page, 1400, 150, {BARCODE_EANX, "590123412345", 4});
    const auto c = place(page, 150, 1000, {BARCODE_DATAMATRIX, "dm at 300 dpi", 6});
    const auto found = timed_scan(page);
    ASSERT_EQ(found.size(), 3u);
    expect_at(*find_text(found, "LOW-RES 300"), a);
    expect_at(*find_text(found, "5901234123457"), b);
    expect_at(*find_text(found, "dm at 300 dpi"), c);
}

TEST(scan_page, symbols_on_their_side) {
    auto page = letter_page();
    const auto a = place(page, 600, 600, {BARCODE_CODE128, "LADDER", 6, DATA_MODE, 0, 0, 90});
    const auto b = place(page, 2600, 600, {BARCODE_CODE39, "UPSIDE", 6, DATA_MODE, 0, 0, 180});
    const auto found = timed_scan(page);
    ASSERT_EQ(found.size(), 2u);
    const auto* ladder = find_text(found, "LADDER");
    ASSERT_NE(ladder, nullptr);
    expect_at(*ladder, a);
    EXPECT_TRUE(ladder->orientation == 90 || ladder->orientation == 270) << ladder->orientation;
    const auto* upside = find_text(found, "UPSIDE");
    ASSERT_NE(upside, nullptr);
    expect_at(*upside, b);
    EXPECT_EQ(upside->orientation, 180);
}

TEST(scan_page, format_filter) {
    auto page = letter_page();
    place(page, 400, 400, {BARCODE_CODE128, "ONE"});
    place(page, 400, 1400, {BARCODE_QRCODE, "TWO", 8});
    scan_options only_qr;
    only_qr.formats = {"qrcode"};
    const auto found = scan_page(page, only_qr);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "TWO");
    only_qr.formats = {"NoSuchCode"};
    EXPECT_THROW(scan_page(page, only_qr), std::invalid_argument);
}

TEST(scan_page, blank_and_malformed_pages) {
    EXPECT_TRUE(scan_page(letter_page()).empty());
    page_image bad;
    bad.width = 10;
    bad.height = 10;
    EXPECT_THROW(scan_page(bad), std::invalid_argument);
}

TEST(scan_pages, numbers_pages_from_one) {
    std::vector<page_image> pages(2, letter_page(300));
    place(pages[1], 300, 300, {BARCODE_CODE128, "PAGE TWO", 4});
    const auto found = scan_pages(pages);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].page, 2);
}

} // namespace
} // namespace bcfilt_sim
