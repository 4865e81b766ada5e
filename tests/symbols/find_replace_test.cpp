// Find and replace that selects a barcode font: the symbol is drawn and
// scans, whatever the split.
#include "symbol_fixture.h"

using namespace symbol_test;

namespace {

// docs/host-language.md's example: the pairs defined in the print data.
const std::string pairs = "^/^QMFT;F,1,'[C39]';QMFT;R,1,'?(s24672T';"
                          "QMFT;F,2,'[/C39]';QMFT;R,2,'?(s0p12h10v0s0b4099T';EXIT;";

TEST(find_replace, a_replaced_font_selection_draws_a_symbol_that_scans) {
    const std::string job = esc + "E" + pairs + esc + "*p300x300Y" + esc +
                            "(s0p12h10v0s0b4099TOrder [C39]4711-A[/C39] shipped\r\n";
    for (const uint32_t size : {4096u, 1u}) {
        const printed p = print(job, 300, false, {.buffer_size = size, .random_seed = {}});
        const auto& v = p.verified;
        EXPECT_TRUE(v.warnings.empty()) << v.warnings.front();
        ASSERT_EQ(v.drawn.size(), 1u) << size;
        EXPECT_EQ(v.drawn[0].identifier, 24672);
        ASSERT_EQ(v.found.size(), 1u) << size;
        EXPECT_EQ(v.found[0].format, "Code39");
        EXPECT_EQ(v.found[0].text, "4711-A");
        EXPECT_TRUE(v.every_symbol_decoded);
        EXPECT_TRUE(v.notes.empty());
    }
}

} // namespace
