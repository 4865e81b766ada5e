// After a symbol the host draws, the cursor stands at the right edge of its
// bars (and add-on), as after the symbols the plug-in draws itself: text
// that follows on the same line starts there.
#include "symbol_fixture.h"

namespace {

using namespace symbol_test;

struct cursor_case {
    const char* name;
    std::string request; // the symbol, ended by CR (back to the line's start)
};

void PrintTo(const cursor_case& c, std::ostream* os) {
    *os << c.name;
}

class host_cursor_test : public testing::TestWithParam<std::tuple<cursor_case, int>> {};

// The leftmost column dark on `with` but white on `without`.
int first_new_column(const bcfilt_sim::page_image& with, const bcfilt_sim::page_image& without) {
    for (int x = 0; x < with.width; ++x)
        for (int y = 0; y < with.height; ++y) {
            const size_t i = size_t(y) * size_t(with.width) + size_t(x);
            if (with.gray[i] < 128 && without.gray[i] >= 128) return x;
        }
    return -1;
}

TEST_P(host_cursor_test, text_after_the_symbol_starts_at_its_right_edge) {
    const auto& [c, dpi] = GetParam();
    const std::string start = esc + "E" + esc + "&a720h1440V" + c.request;
    // The same symbol with and without a bar of text right after it; the
    // text's font is chosen before the symbol, so it is the same in both.
    const std::string font = esc + "(s0p10h12v0s0b4099T";
    const printed bare = print(font + start + esc + "(s0p10h12v0s0b4099T", dpi);
    const printed with_text = print(font + start + esc + "(s0p10h12v0s0b4099T|", dpi);
    const ink_box bars = dark_box(bare.page());
    ASSERT_GT(bars.right, 0);
    const int text = first_new_column(with_text.page(), bare.page());
    ASSERT_GE(text, 0);
    // Where '|' starts when printed at a known place (1 inch right of PCL's
    // origin): its cell's left bearing.
    const printed alone = print(font + esc + "&a720h1440V|", dpi);
    const int bearing = dark_box(alone.page()).left - origin_x(dpi) - dpi;
    EXPECT_NEAR(text - bearing, bars.right, 1) << "the cursor after the symbol, in pixels";
}

INSTANTIATE_TEST_SUITE_P(
    symbols, host_cursor_test,
    testing::Combine(
        testing::Values(cursor_case{"ean13", esc + "(s1p24630T400638133393"},
                        cursor_case{"ean13_add_on_5", esc + "(s1p24632T40063813339312345"},
                        cursor_case{"ean8_add_on_2", esc + "(s1p24621T963850712"},
                        cursor_case{"upca_add_on_2", esc + "(s1p24601T0360002914512"},
                        cursor_case{"upce", esc + "(s1p24610T123456"},
                        cursor_case{"msi_one_check", esc + "(s24760T1234567"},
                        cursor_case{"msi_two_checks", esc + "(s24761T80523"},
                        cursor_case{"code11_c", esc + "(s24762T123456"},
                        cursor_case{"code11_c_and_k", esc + "(s24763T9876543210"},
                        cursor_case{"postnet", esc + "(s24771T123456789"},
                        cursor_case{"wider_spaces", esc + "(s1p9,18,27,36s24630T400638133393"}),
        testing::Values(600, 300)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" +
               std::to_string(std::get<1>(info.param));
    });

} // namespace
