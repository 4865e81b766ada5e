// What the renderer does not draw is skipped by its framing and never read
// as text: after each of these, only the following rectangle is on the page.
#include "render_test_support.h"

using namespace render_test;

namespace {

const std::string e = esc;
// Bytes that would act if they were read: ESC, '%', SO, SI, FF, the
// host-language introducer, printable text.
const std::string hostile = std::string("\x1b"
                                        "E%\x0e\x0f\x0c^/^PAGE;Text\x1b*c9a9b0P") +
                            std::string("\0\xff\x1b", 3);

struct skip_case {
    const char* name;
    std::string stream;
};

class skip_test : public testing::TestWithParam<skip_case> {};

TEST_P(skip_test, draws_nothing_and_resumes) {
    const std::string stream = GetParam().stream + e + "*p300x300Y" + e + "*c30a60b0P";
    const auto result = render(stream, 300);
    EXPECT_EQ(only_box(result), from_origin({300, 300, 330, 360}, 300));
}

std::string counted(const std::string& prefix, const std::string& data) {
    return e + prefix + std::to_string(data.size()) + "W" + data;
}

INSTANTIATE_TEST_SUITE_P(
    pcl, skip_test,
    testing::Values(
        skip_case{"raster_rows", e + "*t300R" + e + "*r1A" + counted("*b", hostile) +
                                     counted("*b0m", hostile) + e + "*rB"},
        skip_case{"raster_plane", e + "*r1A" + e + "*b" + std::to_string(hostile.size()) + "V" +
                                      hostile + counted("*b", hostile) + e + "*rC"},
        skip_case{"font_header", counted(")s", hostile)},
        skip_case{"character_download", e + "*c65E" + counted("(s", hostile)},
        skip_case{"symbol_set_download", counted("(f", hostile)},
        skip_case{"alphanumeric_id", counted("&n", hostile)},
        skip_case{"other_data_commands", counted("*m", hostile) + counted("*v", hostile) +
                                             counted("*l", hostile) + counted("*o", hostile)},
        skip_case{"macro_definition", e + "&f7y0X" + "Text" + e + "*c30a30b0P" + e + "&f1X"},
        skip_case{"macro_definition_with_data",
                  e + "&f7Y" + e + "&f0X" + counted(")s", hostile) + e + "&f1X" + e + "&f7y2X"},
        skip_case{"font_selection", e + "(10U" + e + "(s0p10h12v0s0b4099T" + e + "(3@" + e + "(8X"},
        skip_case{"palette_and_settings",
                  e + "*p0P" + e + "*p1P" + e + "&l0O" + e + "&l2A" + e + "&l6D" + e + "&k2G"},
        skip_case{"unknown_escapes", e + "&z5Q" + e + "*x1.5a-2Q" + e + "z" + e + "Y" + e + "}"},
        skip_case{"hpgl",
                  e + "%1BIN;SP1;PA100,100;PD200,200;LBText\x03;" + hostile.substr(2) + e + "%0A"},
        skip_case{"hpgl_ended_by_reset", e + "%0BIN;LBText\x03;PD;" + e + "E"},
        skip_case{"pjl", e + "%-12345X@PJL JOB NAME=\"A\"\r\n@PJL SET RESOLUTION=600\r\n"},
        skip_case{"pjl_enter_pcl", e + "%-12345X@PJL ENTER LANGUAGE = PCL\r\n"},
        skip_case{
            "other_language",
            e + "%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\n%!PS\n(Text) show showpage\n^/^PAGE;" +
                hostile + e + "%-12345X@PJL EOJ\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(skipping, lone_escape_is_dropped) {
    // ESC before a control byte: the ESC goes, the control byte acts.
    const auto result = render(e + "\r" + e + "*p300x300Y" + e + "*c30a60b0P", 300);
    EXPECT_EQ(only_box(result), from_origin({300, 300, 330, 360}, 300));
}

} // namespace
