// Grades a symbol the scanner found on a rendered page as a barcode
// verifier would grade it once printed (see model.h for the printer and
// the verifier's optics): linear symbols by ISO/IEC 15416 (linear.h), Data
// Matrix and QR Code by ISO/IEC 15415 (matrix.h), the postal bar codes by
// the dimensions their postal rules set (postal.h).
#pragma once

#include "sim/grade/grades.h"
#include "sim/grade/model.h"
#include "sim/scan/postal_reader.h"
#include "sim/scan/scan.h"

#include <string>

namespace bcfilt_sim::grade {

// `symbol` as scan_page() found it on `page`: its box, symbology, data and
// orientation. Symbologies not graded here come back with why_not set.
symbol_grade grade_symbol(const page_image& page, const found_symbol& symbol,
                          const print_options& print);

// A postal symbol the bar reader found on `page`; `format` as
// decoded_symbol::format names it ("IntelligentMail", ...).
symbol_grade grade_postal(const page_image& page, const postal_symbol& symbol,
                          const std::string& format, const print_options& print);

} // namespace bcfilt_sim::grade
