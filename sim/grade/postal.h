// Postal bar codes have no reflectance grade of their own: the postal
// services check their dimensions. Intelligent Mail is measured against
// the tolerances of USPS-B-3200 (bar width and pitch, full bar and tracker
// heights, length, clear zones), the print gain included. The other postal
// codes are not graded here: their tolerances are not modelled.
#pragma once

#include "sim/grade/grades.h"
#include "sim/grade/model.h"
#include "sim/scan/postal_reader.h"

#include <string>

namespace bcfilt_sim::grade {

// Each dimension as a parameter in inches, graded 4 inside its tolerance and
// 0 outside; the symbol's grade the lowest ("pass" or "fail").
symbol_grade grade_intelligent_mail(const page_image& page, const postal_symbol& symbol,
                                    const print_options& print);

} // namespace bcfilt_sim::grade
