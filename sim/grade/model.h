// The printer and the verifier's optics: what a verifier would see of a
// symbol that the simulated page shows ideally.
//
// The page is already rendered at the target printer's resolution, one
// pixel a dot. The printer spreads its ink by a gain (or prints thin, a
// negative gain): every edge of ink moves outwards by half the gain, so a
// bar grows by the whole gain and a space shrinks by it. Paper and ink have
// their reflectances; each dot may add noise. The verifier measures the
// reflectance through a circular aperture: every value it reads is the mean
// over a disc of the aperture's diameter.
#pragma once

#include "sim/render/page_image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bcfilt_sim::grade {

struct print_options {
    double gain_dots = 0; // bar width gain in printer dots (negative: loss)
    int aperture = 0;     // reference number 3, 5, 6, 10 or 20; 0: chosen by the X dimension
    double paper_reflectance = 0.85;
    double ink_reflectance = 0.05;
    int wavelength = 660; // nm; recorded only (the reflectances are those at it)
    // Each dot's reflectance varies by this much (standard deviation, as a
    // reflectance, 0..1), the same for a seed.
    double noise = 0;
    uint32_t noise_seed = 1;
};

// The reference numbers: the aperture's diameter in thousandths of an inch,
// nominally 0.075, 0.125, 0.150, 0.250 and 0.500 mm.
inline constexpr int aperture_references[] = {3, 5, 6, 10, 20};
bool is_aperture_reference(int reference);
double aperture_mm(int reference);

enum class symbol_family { linear, ean_upc, matrix };

// The aperture the application standards take for an X dimension: linear
// symbols by ranges of X (03 below 0.180 mm, 05 to 0.330 mm, 10 to 0.635 mm,
// 20 above), EAN/UPC 06, matrix symbols the largest aperture no wider than
// 80 % of X (at least 03).
int aperture_for(double x_mm, symbol_family family);

// A rectangle of page pixels; right and bottom one past the last.
struct pixel_box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The printed look of part of a page, read through the aperture.
class printed_area {
  public:
    // Profile samples per printer dot.
    static constexpr int samples_per_dot = 8;

    // `area` is clipped to the page; outside it the paper is bare.
    printed_area(const page_image& page, pixel_box area, const print_options& print,
                 double aperture_dots);

    // The reflectance (0..1) seen along the row through `y` (page pixels,
    // fractional; pixel row r spans r..r+1) from x = `from` to `to`, one
    // sample every 1/samples_per_dot dot, the first at `from`.
    std::vector<float> along_row(double y, double from, double to) const;
    // The same down the column through `x`.
    std::vector<float> along_column(double x, double from, double to) const;

    double aperture_dots() const { return aperture_; }
    const print_options& print() const { return print_; }

  private:
    struct raster {
        int left = 0, top = 0, width = 0, height = 0; // in page pixels (transposed for columns)
        std::vector<uint8_t> ink;                     // 1 = a dot of ink
    };
    std::vector<float> profile(const raster& r, bool transposed, double across, double from,
                               double to) const;

    raster rows_, columns_;
    print_options print_;
    double aperture_ = 1;
};

} // namespace bcfilt_sim::grade
