#include "plugin_fixture.h"

namespace {

const std::vector<std::string>& lines(bcfilt_sim::printer& printer) {
    return printer.host().calls().executed_lines;
}

TEST(status_page, fourteen_host_lines_with_level_and_settings) {
    bcfilt_sim::host_settings settings = test_host();
    settings.host_level = 93;
    auto printer = started_printer(settings);
    printer->control("P;");
    const auto& page = lines(*printer);
    ASSERT_EQ(page.size(), 14u);
    EXPECT_EQ(page[0], "PAGE;UNIT P;FONT 0,10;");
    const std::string prefix = "MZP;MRP 0,14;TEXT \"";
    for (size_t i = 1; i < 13; ++i) {
        EXPECT_EQ(page[i].rfind(prefix, 0), 0u) << page[i];
        EXPECT_EQ(page[i].substr(page[i].size() - 2), "\";") << page[i];
    }
    EXPECT_EQ(page[5], prefix + "93\";");
    EXPECT_EQ(page[7], prefix + "A1/E1/RS0/RSD/R0/LE0/V0/M1\";");
    EXPECT_EQ(page[8], prefix + "\";");
    EXPECT_EQ(page[13], "MZP;MRP 0,28;FOOT \"End of bcfilt status\";");
}

TEST(status_page, summary_follows_pairs_and_the_enable_indicator) {
    auto printer = load_printer();
    printer->control("E;"); // before registration: no effect
    printer->control("2;");
    printer->control("P;");
    EXPECT_NE(lines(*printer)[7].find("/RSD/"), std::string::npos);
    printer->control("E;");
    printer->control("F,3,'abc';");
    printer->control("F,4,<41>;");
    printer->control("R,5,'x';");
    printer->control("P;");
    EXPECT_NE(lines(*printer)[14 + 7].find("A1/E1/RS2/RSE/R0"), std::string::npos)
        << lines(*printer)[14 + 7];
    printer->control("0;");
    printer->control("p;");
    EXPECT_NE(lines(*printer)[28 + 7].find("/RSD/"), std::string::npos);
}

TEST(status_page, only_after_registration) {
    auto printer = load_printer();
    printer->control("P;");
    EXPECT_TRUE(lines(*printer).empty());
    printer->control("1;");
    EXPECT_TRUE(lines(*printer).empty());
}

} // namespace

namespace {

// "SHNR" in the print data makes the pages show their own count; every page
// counts, also those printed before.
TEST(status_page, counts_its_pages_once_asked) {
    auto printer = started_printer();
    printer->control("P;");
    EXPECT_EQ(lines(*printer)[7].find("SPN"), std::string::npos);
    printer->filter(bcfilt_sim::bytes_of("^/^SHNR;EXIT;"));
    printer->control("P;");
    printer->control("P;");
    EXPECT_NE(lines(*printer)[2 * 14 + 7].find("\"SPN3/A1/E1/RS0/RSD/R0/LE0/V0/M1\""), std::string::npos)
        << lines(*printer)[2 * 14 + 7];
}

} // namespace
