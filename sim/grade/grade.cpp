#include "sim/grade/grade.h"

#include "sim/grade/linear.h"
#include "sim/grade/matrix.h"
#include "sim/grade/postal.h"

namespace bcfilt_sim::grade {

symbol_grade grade_symbol(const page_image& page, const found_symbol& symbol,
                          const print_options& print) {
    if (linear_rules_for(symbol.format) != nullptr) {
        linear_request request;
        request.bars = {symbol.left, symbol.top, symbol.right, symbol.bottom};
        request.orientation = symbol.orientation;
        request.format = symbol.format;
        request.expected = symbol.format == "Code39" ? symbol.code39_plain : symbol.text;
        // EAN/UPC: the scanner's text is "<main> <add-on>".
        request.expected = request.expected.substr(0, request.expected.find(' '));
        request.add_on = !symbol.add_on.empty();
        return grade_linear(page, request, print);
    }
    if (symbol.format == "DataMatrix" || symbol.format == "QRCode")
        return grade_matrix(
            page, {{symbol.left, symbol.top, symbol.right, symbol.bottom}, symbol.format}, print);
    symbol_grade none;
    none.why_not = symbol.format + " is not graded here";
    return none;
}

symbol_grade grade_postal(const page_image& page, const postal_symbol& symbol,
                          const std::string& format, const print_options& print) {
    if (format == "IntelligentMail") return grade_intelligent_mail(page, symbol, print);
    symbol_grade none;
    none.why_not = format + ": its dimensions are not checked here";
    return none;
}

} // namespace bcfilt_sim::grade
