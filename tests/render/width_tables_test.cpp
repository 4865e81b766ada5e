// linear/text_widths.inc: the committed file is what the tool writes, and
// its widths match the text the printer draws.
#include "linear/text_widths.inc"

#include "render_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace render_test;

namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(width_tables, committed_file_is_up_to_date) {
    const std::filesystem::path generated = std::filesystem::temp_directory_path() /
                                            ("text_widths-" + std::to_string(getpid()) + ".inc");
    const std::string command =
        std::string(BCFILT_GEN_WIDTH_TABLES) + " '" + generated.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string fresh = read_file(generated);
    std::filesystem::remove(generated);
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh ==
                read_file(std::filesystem::path(BCFILT_SOURCE_DIR) / "linear/text_widths.inc"))
        << "linear/text_widths.inc differs from what gen_width_tables writes; regenerate it";
}

struct font_case {
    const char* name;
    std::string selection; // PCL font selection
    size_t table;
};

class text_width_test : public testing::TestWithParam<font_case> {};

// The text's advance, measured from the page, is within a couple of pixels
// of the sum of its width classes. The classes quantise: DejaVu Sans comes
// out about 1% narrower, so the text is short.
TEST_P(text_width_test, advance_matches_the_width_classes) {
    const std::string text = "Harbour Road";
    constexpr double points = 10;
    constexpr int dpi = 300;
    const std::string stream =
        esc + GetParam().selection + esc + "*p300x600Y" + text + esc + "*c1a60b0P";
    const auto result = render(stream, dpi);
    ASSERT_EQ(result.pages.size(), 1u);
    // (1 in, 2 in) from PCL's origin.
    const int y = origin_y(dpi) + 2 * dpi;
    const box marker =
        dark_box(result.pages[0], {0, y + dpi / 10, result.pages[0].width, y + dpi / 5});
    ASSERT_FALSE(marker.empty());

    double em_units = 0;
    for (const char c : text)
        em_units += bcfilt::width_class_table[bcfilt::text_width_class(
            2 + GetParam().table / 2, GetParam().table % 2 == 1, static_cast<uint8_t>(c))];
    const double expected = em_units / 2048 * points / 72 * dpi;
    EXPECT_NEAR(marker.left - origin_x(dpi) - dpi, expected, 2.0);
}

INSTANTIATE_TEST_SUITE_P(width_tables, text_width_test,
                         testing::Values(font_case{"sans", "(s1p10v0s0b4148T", 0},
                                         font_case{"sans_oblique", "(s1p10v1s0b4148T", 1},
                                         font_case{"sans_condensed", "(s1p10v0s3b4140T", 2},
                                         font_case{"sans_condensed_oblique", "(s1p10v1s0b4140T", 3},
                                         font_case{"serif", "(s1p10v0s0b4101T", 4},
                                         font_case{"serif_italic", "(s1p10v1s0b4101T", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
