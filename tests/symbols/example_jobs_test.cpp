// The example jobs (examples/*.pcl) through the plug-in: every symbol
// decodes where the job put it, on the paper as a PCL 5 printer places it
// (PCL's origin a quarter inch in from Letter's left edge and half an inch
// down), as the verify table reports it.
#include "symbol_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace symbol_test;

namespace {

struct placed_symbol {
    const char* format;
    double x_inch, y_inch; // the bars' top left corner on the paper
};

struct example_case {
    const char* job;
    std::vector<placed_symbol> symbols; // top to bottom, left to right
};

void PrintTo(const example_case& c, std::ostream* os) {
    *os << c.job;
}

class example_jobs : public testing::TestWithParam<example_case> {};

TEST_P(example_jobs, symbols_decode_where_the_job_put_them) {
    const example_case& c = GetParam();
    std::ifstream in(std::string(BCFILT_SOURCE_DIR) + "/examples/" + c.job + ".pcl",
                     std::ios::binary);
    ASSERT_TRUE(in) << c.job;
    const std::string job{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const printed p = print(job, 600);
    const auto& v = p.verified;
    EXPECT_TRUE(v.every_symbol_decoded) << bcfilt_sim::verify_report(v);
    ASSERT_EQ(v.found.size(), c.symbols.size()) << bcfilt_sim::verify_report(v);
    for (size_t i = 0; i < c.symbols.size(); ++i) {
        EXPECT_EQ(v.found[i].format, c.symbols[i].format) << i;
        // The table's three decimals.
        EXPECT_NEAR(v.found[i].left_inch, c.symbols[i].x_inch, 0.0005) << i;
        EXPECT_NEAR(v.found[i].top_inch, c.symbols[i].y_inch, 0.0005) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(examples, example_jobs,
                         testing::Values(example_case{"invoice",
                                                      {{"Code39", 4.583, 1.745},
                                                       {"Code39", 0.750, 1.897},
                                                       {"Code39", 0.750, 5.750},
                                                       {"Code39", 4.583, 5.750}}},
                                         example_case{"mail-piece",
                                                      {{"RM4SCC", 0.855, 1.967},
                                                       {"IntelligentMail", 3.417, 3.833},
                                                       {"AustraliaPost", 0.850, 5.050}}},
                                         example_case{"parcel-label",
                                                      {{"MaxiCode", 0.750, 2.160},
                                                       {"QRCode", 4.083, 2.780},
                                                       {"DataMatrix", 2.583, 2.873}}},
                                         example_case{"parts-label",
                                                      {{"DataMatrix", 0.750, 2.480},
                                                       {"DataMatrix", 2.750, 2.860},
                                                       {"DataMatrix", 4.417, 2.883},
                                                       {"DataMatrix", 5.917, 2.893},
                                                       {"DataMatrix", 0.750, 3.810},
                                                       {"DataMatrix", 0.750, 4.680},
                                                       {"DataMatrix", 2.583, 4.740}}},
                                         example_case{"shipping-label",
                                                      {{"PDF417", 2.583, 2.683},
                                                       {"QRCode", 0.750, 3.088},
                                                       {"Code128", 0.750, 4.333}}},
                                         example_case{"warehouse",
                                                      {{"Code128", 0.750, 1.862},
                                                       {"EAN-13", 0.750, 3.305},
                                                       {"EAN-13", 3.417, 3.305},
                                                       {"EAN-13", 6.083, 3.305},
                                                       {"ITF", 0.750, 5.000},
                                                       {"Code128", 0.750, 6.597}}}),
                         [](const auto& info) {
                             std::string name = info.param.job;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
