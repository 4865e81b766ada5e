#include "sim/report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

namespace bcfilt_sim {

namespace {

// -- Text from the job ---------------------------------------------------------------------
// Everything the job decides (symbol data, messages, warnings quoting its
// bytes) is untrusted: it reaches the HTML only through these.

// The bytes as the verify table shows them: control bytes, DEL and the bytes
// from 0x80 up as \xHH; quoted, quotes and backslashes after a backslash.
// Plain: no quotes, nothing after a backslash (warnings, names).
std::string visible_bytes(std::string_view bytes, bool quoted) {
    std::string out = quoted ? "\"" : "";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (quoted && (c == '"' || c == '\\')) {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return quoted ? out + "\"" : out;
}

// Text and attribute values: the markup characters as references.
std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string html_quoted(std::string_view bytes) {
    return escape_html(visible_bytes(bytes, true));
}

std::string html_plain(std::string_view bytes) {
    return escape_html(visible_bytes(bytes, false));
}

// What a decoded symbol carries, as the verify table shows it: the bytes
// the decoder read (postal symbols: the text their decoders composed).
std::string_view content_of(const decoded_symbol& symbol) {
    if (symbol.postal) return symbol.text;
    const std::vector<uint8_t>& bytes = symbol.scanned.bytes;
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// After the text, as in the verify table: Code 39's other reading where it
// differs, a postal symbol's note, a GS1 symbol's findings.
std::string details_of(const decoded_symbol& symbol) {
    std::string details;
    const std::optional<std::string>& full_ascii = symbol.scanned.code39_full_ascii;
    if (full_ascii && *full_ascii != symbol.scanned.code39_plain)
        details = symbol.text == *full_ascii
                      ? "plain " + visible_bytes(symbol.scanned.code39_plain, true)
                      : "full ASCII " + visible_bytes(*full_ascii, true);
    if (!symbol.note.empty())
        details += (details.empty() ? "" : "; ") + visible_bytes(symbol.note, false);
    if (symbol.gs1 && !symbol.gs1->ok())
        details += (details.empty() ? "" : "; ") + visible_bytes(symbol.gs1->summary(), false);
    return escape_html(details);
}

// The grade as the verify table shows it, then each parameter graded below A.
std::string grade_cell(const decoded_symbol& symbol) {
    if (!symbol.grade || !symbol.grade->graded) return "<td>-</td>";
    std::string cell = escape_html(symbol.grade->label()) + " " + symbol.grade->letter();
    const std::vector<std::string> below = symbol.grade->below();
    for (size_t i = 0; i < below.size(); ++i)
        cell += (i == 0 ? ": " : ", ") + escape_html(below[i]);
    return "<td class=\"grade\">" + cell + "</td>";
}

// Positions and sizes with a fixed number of decimals (the C locale's
// decimal point: the host never sets another).
std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A size for reading: 8.5, 11.
std::string short_number(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::string base64(const std::vector<uint8_t>& bytes) {
    constexpr std::string_view digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        const uint32_t group = uint32_t(bytes[i]) << 16 |
                               (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0) |
                               (left > 2 ? uint32_t(bytes[i + 2]) : 0);
        out += digits[group >> 18 & 63];
        out += digits[group >> 12 & 63];
        out += left > 1 ? digits[group >> 6 & 63] : '=';
        out += left > 2 ? digits[group & 63] : '=';
    }
    return out;
}

// -- What is outlined ----------------------------------------------------------------------

// An outline on the page, in inches from the paper's top left corner.
struct outline {
    double left = 0, top = 0, width = 0, height = 0;
};

// Where only a point is known (the cursor of a drawn symbol that was not
// found): a square around it.
constexpr double point_outline_inch = 0.25;

outline around(double x, double y) {
    return {x - point_outline_inch / 2, y - point_outline_inch / 2, point_outline_inch,
            point_outline_inch};
}

// How far a drawn symbol's mark (the cursor the plug-in drew it from: a
// linear symbol's baseline, a matrix symbol's corner, a postal symbol's
// first or last bar) lies outside a symbol's box.
double distance_inch(const symbol_mark& mark, const outline& box) {
    const double dx = std::max({box.left - mark.x_inch, 0.0, mark.x_inch - (box.left + box.width)});
    const double dy = std::max({box.top - mark.y_inch, 0.0, mark.y_inch - (box.top + box.height)});
    return std::max(dx, dy);
}

outline outline_of(const decoded_symbol& symbol) {
    return {symbol.left_inch, symbol.top_inch, symbol.right_inch - symbol.left_inch,
            symbol.bottom_inch - symbol.top_inch};
}

outline outline_of(const unread_symbol& symbol, int dpi) {
    if (!symbol.postal) return around(symbol.x_inch, symbol.y_inch);
    const postal_symbol& bars = *symbol.postal;
    return {double(bars.left) / dpi, double(bars.top) / dpi, double(bars.right - bars.left) / dpi,
            double(bars.bottom - bars.top) / dpi};
}

// The frame, from its bottom left corner.
outline outline_of(const note_record& note) {
    return {note.x_inch, note.y_inch - note.height_inch, note.width_inch, note.height_inch};
}

// The marks on the page that no decoded or unread symbol accounts for, of
// the symbologies a decoder here reads: each symbol takes the nearest mark,
// nearest pairs first, so that as many marks are left as symbols did not
// decode.
std::vector<const symbol_mark*> unaccounted_marks(const report_page& page) {
    std::vector<outline> symbols;
    for (const decoded_symbol& s : page.found)
        symbols.push_back(outline_of(s));
    for (const unread_symbol& u : page.unread)
        symbols.push_back(outline_of(u, page.dpi));

    struct pairing {
        double distance;
        size_t mark, symbol;
    };
    std::vector<pairing> pairs;
    for (size_t m = 0; m < page.drawn.size(); ++m)
        if (decodable_here(page.drawn[m].identifier))
            for (size_t s = 0; s < symbols.size(); ++s)
                pairs.push_back({distance_inch(page.drawn[m], symbols[s]), m, s});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const pairing& a, const pairing& b) { return a.distance < b.distance; });
    std::vector<bool> mark_taken(page.drawn.size(), false), symbol_taken(symbols.size(), false);
    for (const pairing& p : pairs) {
        if (mark_taken[p.mark] || symbol_taken[p.symbol]) continue;
        mark_taken[p.mark] = symbol_taken[p.symbol] = true;
    }
    std::vector<const symbol_mark*> left;
    for (size_t m = 0; m < page.drawn.size(); ++m)
        if (!mark_taken[m] && decodable_here(page.drawn[m].identifier))
            left.push_back(&page.drawn[m]);
    return left;
}

// -- HTML ----------------------------------------------------------------------------------

constexpr std::string_view style = R"(
:root { --found: #0a7d32; --problem: #c62828; --unchecked: #9a6b00; }
* { box-sizing: border-box; }
body { margin: 0; font: 14px/1.45 system-ui, sans-serif; color: #1b1b1b; background: #e8ebee; }
.report { display: grid; gap: 16px 24px; padding: 16px 24px;
  grid-template-columns: minmax(0, 880px) minmax(400px, 1fr);
  grid-template-areas: "head head" "pages side"; }
header { grid-area: head; }
h1 { font-size: 20px; margin: 0 0 2px; }
h2 { font-size: 16px; margin: 0 0 8px; }
header p { margin: 0; color: #555; }
.pages { grid-area: pages; display: flex; flex-direction: column; gap: 24px; }
aside { grid-area: side; align-self: start; position: sticky; top: 16px;
  max-height: calc(100vh - 32px); overflow: auto; }
@media (max-width: 1299px) {
  .report { grid-template-columns: minmax(0, 1fr); grid-template-areas: "head" "side" "pages"; }
  aside { position: static; max-height: none; }
}
figure { margin: 0; }
figcaption { margin-bottom: 6px; }
figcaption h2 { display: inline; margin-right: 8px; }
.sheet { position: relative; background: #fff; box-shadow: 0 1px 4px rgba(0, 0, 0, .35); }
.sheet img { display: block; width: 100%; height: auto; }
.sheet svg { position: absolute; left: 0; top: 0; width: 100%; height: 100%; overflow: visible; }
.box { stroke-width: 2px; vector-effect: non-scaling-stroke; }
.box.symbol { stroke: var(--found); fill: rgba(10, 125, 50, .10); }
.box.problem { stroke: var(--problem); fill: rgba(198, 40, 40, .10); stroke-dasharray: 6 3; }
.box.unchecked { stroke: var(--unchecked); fill: rgba(154, 107, 0, .10); stroke-dasharray: 2 2; }
.box.hot { stroke-width: 4px; fill-opacity: .5; }
aside section { background: #fff; padding: 12px 16px; margin-bottom: 16px; border-radius: 4px; }
table { border-collapse: collapse; width: 100%; font-size: 13px; }
th, td { text-align: left; padding: 3px 6px; border-bottom: 1px solid #dde; vertical-align: top; }
td.at { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
th { white-space: nowrap; }
th.at { text-align: right; }
td code { white-space: pre-wrap; overflow-wrap: anywhere; }
tr[data-item] { cursor: pointer; }
tr.hot { background: #fff2bf; }
tr.short td { color: var(--problem); font-weight: 600; }
.status { font-weight: 600; }
.status.ok { color: var(--found); }
.status.failed { color: var(--problem); }
.key span { display: inline-block; width: 14px; height: 10px; margin: 0 4px 0 10px;
  border: 2px solid; vertical-align: baseline; }
.key .symbol { border-color: var(--found); }
.key .problem { border-color: var(--problem); border-style: dashed; }
.key .unchecked { border-color: var(--unchecked); border-style: dotted; }
ul.warnings { margin: 0; padding-left: 20px; }
.none { color: #666; }
)";

// A table row and its outline light up together; a row's click shows its
// outline.
constexpr std::string_view script = R"(
for (const item of document.querySelectorAll('[data-item]')) {
  const id = item.dataset.item;
  const both = () => document.querySelectorAll('[data-item="' + id + '"]');
  item.addEventListener('mouseenter', () => both().forEach(e => e.classList.add('hot')));
  item.addEventListener('mouseleave', () => both().forEach(e => e.classList.remove('hot')));
  if (item.tagName === 'TR')
    item.addEventListener('click', () => document.getElementById('box-' + id)
      .scrollIntoView({behavior: 'smooth', block: 'center'}));
}
)";

// An outline, its title shown on hover.
std::string box_html(const outline& box, std::string_view kind, const std::string& item,
                     const std::string& title) {
    return "<rect class=\"box " + std::string(kind) + "\" id=\"box-" + item + "\" data-item=\"" +
           item + "\" x=\"" + fixed(box.left, 4) + "\" y=\"" + fixed(box.top, 4) + "\" width=\"" +
           fixed(box.width, 4) + "\" height=\"" + fixed(box.height, 4) + "\"><title>" + title +
           "</title></rect>\n";
}

std::string position_cells(double x, double y) {
    return "<td class=\"at\">" + fixed(x, 3) + "</td><td class=\"at\">" + fixed(y, 3) + "</td>";
}

std::string drawn_decoded(int drawn, int decoded) {
    return std::to_string(drawn) + (drawn == 1 ? " symbol" : " symbols") + " drawn, " +
           std::to_string(decoded) + " decoded";
}

std::string plural(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

report_image report_picture(const page_image& page, int dpi) {
    if (page.width <= 0 || page.height <= 0 ||
        page.gray.size() != size_t(page.width) * size_t(page.height))
        throw std::runtime_error("cannot make a page's picture: not a complete page image");
    const int factor = std::max(1, page.dpi / std::max(dpi, 1));
    page_image reduced;
    reduced.width = (page.width + factor - 1) / factor;
    reduced.height = (page.height + factor - 1) / factor;
    reduced.dpi = page.dpi / factor;
    reduced.gray.resize(size_t(reduced.width) * size_t(reduced.height));
    std::vector<uint32_t> sums(size_t(reduced.width));
    for (int row = 0; row < reduced.height; ++row) {
        std::fill(sums.begin(), sums.end(), 0);
        const int first = row * factor, last = std::min(first + factor, page.height);
        for (int y = first; y < last; ++y) {
            const uint8_t* line = page.gray.data() + size_t(y) * size_t(page.width);
            for (int column = 0, x = 0; column < reduced.width; ++column) {
                uint32_t sum = 0;
                for (const int end = std::min(x + factor, page.width); x < end; ++x)
                    sum += line[x];
                sums[size_t(column)] += sum;
            }
        }
        // Blocks at the right and bottom edges may be cut short.
        for (int column = 0; column < reduced.width; ++column) {
            const int across = std::min(factor, page.width - column * factor);
            const uint32_t count = uint32_t(across * (last - first));
            reduced.gray[size_t(row) * size_t(reduced.width) + size_t(column)] =
                uint8_t((sums[size_t(column)] + count / 2) / count);
        }
    }
    return {encode_png(reduced), reduced.width, reduced.height};
}

report_page report_page_of(const verify_result& result, size_t index) {
    const page_image& image = result.pages.at(index);
    report_page page;
    page.index = int(index);
    page.width = image.width;
    page.height = image.height;
    page.dpi = image.dpi;
    page.image = report_picture(image);
    const auto on_page = [&](const auto& all, auto& into) {
        for (const auto& item : all)
            if (item.page == int(index)) into.push_back(item);
    };
    on_page(result.found, page.found);
    on_page(result.unread, page.unread);
    on_page(result.notes, page.notes);
    on_page(result.drawn, page.drawn);
    if (index < result.tally.size()) page.tally = result.tally[index];
    return page;
}

report_page report_page_of(const page_check& check) {
    report_page page;
    page.index = check.index;
    page.width = check.width;
    page.height = check.height;
    page.dpi = check.dpi;
    page.image = check.picture;
    page.found = check.found;
    page.unread = check.unread;
    page.notes = check.notes;
    page.drawn = check.drawn;
    page.tally = check.tally;
    return page;
}

report_writer::report_writer(std::filesystem::path html, report_header header)
    : path_(std::move(html)), header_(std::move(header)) {
    std::error_code error;
    if (std::filesystem::is_directory(path_, error))
        throw std::runtime_error("cannot write the report to " + path_.string() +
                                 ": it is a directory");
    errno = 0;
    out_.open(path_, std::ios::binary | std::ios::trunc);
    if (!out_)
        throw std::runtime_error("cannot write the report to " + path_.string() + ": " +
                                 std::strerror(errno));
    const std::string job = html_plain(header_.job);
    // The policy forbids every load from elsewhere: the report works offline,
    // and markup slipped into it could fetch nothing.
    write("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
          "img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          "<title>Job report: " +
          job + "</title>\n<style>" + std::string(style) +
          "</style>\n</head>\n<body>\n<div class=\"report\">\n<header>\n<h1>Job report: <code>" +
          job + "</code></h1>\n<p>" + escape_html(header_.program) +
          ": the job's pages as printed, rendered and scanned at " + std::to_string(header_.dpi) +
          " dpi, shown at up to " + std::to_string(report_dpi) +
          " dpi.</p>\n</header>\n<main class=\"pages\">\n");
}

void report_writer::write(const std::string& text) {
    errno = 0;
    out_.write(text.data(), std::streamsize(text.size()));
    if (!out_)
        throw std::runtime_error("cannot write the report to " + path_.string() + ": " +
                                 std::strerror(errno));
}

void report_writer::add_page(const report_page& page) {
    ++pages_;
    const std::string number = std::to_string(page.index + 1);
    std::string boxes;

    // The symbols by page and down the page, as in the verify table.
    std::vector<const decoded_symbol*> found;
    for (const decoded_symbol& s : page.found)
        found.push_back(&s);
    std::stable_sort(found.begin(), found.end(), [](const auto* a, const auto* b) {
        return std::tie(a->top_inch, a->left_inch) < std::tie(b->top_inch, b->left_inch);
    });
    for (const decoded_symbol* s : found) {
        const std::string item = "s" + std::to_string(++symbols_);
        const std::string identifier = s->postal ? "" : s->scanned.symbology_identifier;
        const std::string text = html_quoted(content_of(*s));
        boxes += box_html(outline_of(*s), "symbol", item,
                          escape_html(s->format) + (identifier.empty() ? "" : " ") +
                              escape_html(identifier) + ": " + text);
        symbol_rows_ +=
            "<tr class=\"symbol\" data-item=\"" + item + "\" data-page=\"" + number +
            "\" data-left-in=\"" + fixed(s->left_inch, 4) + "\" data-top-in=\"" +
            fixed(s->top_inch, 4) + "\" data-width-in=\"" + fixed(s->right_inch - s->left_inch, 4) +
            "\" data-height-in=\"" + fixed(s->bottom_inch - s->top_inch, 4) + "\"><td>" + number +
            "</td><td>" + escape_html(s->format) + "</td><td>" +
            (identifier.empty() ? "-" : escape_html(identifier)) + "</td><td><code>" + text +
            "</code></td>" + position_cells(s->left_inch, s->top_inch) +
            (header_.graded ? grade_cell(*s) : "") + "<td>" + details_of(*s) + "</td></tr>\n";
    }

    // Messages, postal symbols that did not pass, and drawn symbols that
    // nothing was found for, in the order of the page.
    struct problem {
        double y, x;
        std::string kind, what, text; // text: HTML text, no markup (it goes into titles too)
        outline box;
        bool bytes = false; // text shows bytes of the job's
    };
    std::vector<problem> problems;
    notes_ += int(page.notes.size());
    for (const note_record& n : page.notes)
        problems.push_back({n.y_inch, n.x_inch, "problem", "message (refused)", html_quoted(n.text),
                            outline_of(n), true});
    for (const unread_symbol& u : page.unread)
        problems.push_back({u.y_inch, u.x_inch, "problem", escape_html(u.format) + " not read",
                            escape_html(u.why), outline_of(u, page.dpi)});
    for (const symbol_mark* m : unaccounted_marks(page))
        problems.push_back({m->y_inch, m->x_inch, "problem",
                            "type " + std::to_string(m->identifier) + " not decoded",
                            "drawn here; no symbol decoded for it", around(m->x_inch, m->y_inch)});
    for (const symbol_mark& m : page.drawn)
        if (!decodable_here(m.identifier))
            problems.push_back({m.y_inch, m.x_inch, "unchecked",
                                "type " + std::to_string(m.identifier) + " not checked",
                                "drawn here; no decoder here reads its symbology",
                                around(m.x_inch, m.y_inch)});
    std::stable_sort(problems.begin(), problems.end(), [](const problem& a, const problem& b) {
        return std::tie(a.y, a.x) < std::tie(b.y, b.x);
    });
    for (const problem& p : problems) {
        const std::string item = "p" + std::to_string(++problems_);
        boxes += box_html(p.box, p.kind, item, p.what + ": " + p.text);
        problem_rows_ += "<tr class=\"" + p.kind + "\" data-item=\"" + item + "\" data-page=\"" +
                         number + "\"><td>" + number + "</td><td>" + p.what + "</td><td>" +
                         (p.bytes ? "<code>" + p.text + "</code>" : p.text) + "</td>" +
                         position_cells(p.x, p.y) + "</tr>\n";
    }

    std::string caption = drawn_decoded(page.tally.drawn, page.tally.decoded);
    if (page.tally.unchecked > 0)
        caption += "; " + plural(page.tally.unchecked, "more", "more") +
                   " drawn that no decoder here reads";
    if (!page.notes.empty())
        caption += "; " + plural(int(page.notes.size()), "message", "messages");
    const double width_inch = double(page.width) / page.dpi;
    const double height_inch = double(page.height) / page.dpi;
    const std::string width = fixed(width_inch, 4), height = fixed(height_inch, 4);
    write("<figure class=\"page\" id=\"page-" + number + "\" data-page=\"" + number +
          "\" data-width-in=\"" + width + "\" data-height-in=\"" + height +
          "\" style=\"max-width: " + std::to_string(int(std::lround(width_inch * 100))) +
          "px\">\n<figcaption><h2>Page " + number + "</h2>" + short_number(width_inch) +
          " &times; " + short_number(height_inch) + " in &middot; " + caption +
          "</figcaption>\n<div class=\"sheet\">\n<img src=\"data:image/png;base64," +
          base64(page.image.png) + "\" width=\"" + std::to_string(page.image.width) +
          "\" height=\"" + std::to_string(page.image.height) + "\" alt=\"Page " + number +
          " as printed\">\n<svg viewBox=\"0 0 " + width + " " + height +
          "\" preserveAspectRatio=\"none\">\n" + boxes + "</svg>\n</div>\n</figure>\n");
}

void report_writer::finish(const report_summary& summary) {
    int drawn = 0, decoded = 0, unchecked = 0;
    std::string tally_rows;
    for (size_t i = 0; i < summary.tally.size(); ++i) {
        const page_tally& t = summary.tally[i];
        drawn += t.drawn;
        decoded += t.decoded;
        unchecked += t.unchecked;
        tally_rows += "<tr" + std::string(t.decoded < t.drawn ? " class=\"short\"" : "") + "><td>" +
                      (int(i) < pages_ ? std::to_string(i + 1) : "never printed") +
                      "</td><td class=\"at\">" + std::to_string(t.drawn) +
                      "</td><td class=\"at\">" + std::to_string(t.decoded) +
                      "</td><td class=\"at\">" + std::to_string(t.unchecked) + "</td></tr>\n";
    }
    // The verify table's last line, word for word.
    std::string totals = drawn_decoded(drawn, decoded);
    if (unchecked != 0)
        totals += "; " + std::to_string(unchecked) + " more drawn that no decoder here reads";

    std::string status;
    if (!summary.every_symbol_decoded)
        status += "<p class=\"status failed\">Fewer symbols decoded than were drawn.</p>\n";
    if (notes_ > 0)
        status += "<p class=\"status failed\">" + plural(notes_, "symbol", "symbols") +
                  " refused: " + (notes_ == 1 ? "its message is" : "their messages are") +
                  " on the page.</p>\n";
    if (status.empty()) status = "<p class=\"status ok\">Every symbol drawn decoded.</p>\n";

    std::string warnings;
    for (const std::string& warning : summary.warnings)
        warnings += "<li>" + html_plain(warning) + "</li>\n";
    warnings = warnings.empty() ? "<p class=\"none\">None.</p>\n"
                                : "<ul class=\"warnings\">\n" + warnings + "</ul>\n";

    const auto none_row = [](int columns) {
        return "<tr class=\"none\"><td colspan=\"" + std::to_string(columns) +
               "\">None.</td></tr>\n";
    };
    write("</main>\n<aside>\n<section id=\"summary\">\n<h2>Summary</h2>\n" + status +
          "<p class=\"totals\">" + totals +
          "</p>\n<p class=\"key\"><span class=\"symbol\"></span>"
          "decoded symbol<span class=\"problem\"></span>message or symbol not decoded"
          "<span class=\"unchecked\"></span>not checked</p>\n"
          "<table class=\"tally\">\n<thead><tr><th>Page</th><th class=\"at\">drawn</th>"
          "<th class=\"at\">decoded</th><th class=\"at\">not checked</th></tr></thead>\n"
          "<tbody>\n" +
          tally_rows + "</tbody>\n</table>\n<h2>Warnings</h2>\n" + warnings +
          "</section>\n<section id=\"symbols\">\n<h2>Decoded symbols: " + std::to_string(symbols_) +
          "</h2>\n<table class=\"symbols\">\n<thead><tr><th>Page</th><th>Format</th><th>AIM</th>"
          "<th>Text</th><th class=\"at\">x (in)</th><th class=\"at\">y (in)</th>" +
          std::string(header_.graded ? "<th>Grade</th>" : "") +
          "<th></th></tr></thead>\n<tbody>\n" +
          (symbol_rows_.empty() ? none_row(header_.graded ? 8 : 7) : symbol_rows_) +
          "</tbody>\n</table>\n</section>\n<section id=\"problems\">\n<h2>Messages and symbols "
          "not decoded: " +
          std::to_string(problems_) +
          "</h2>\n<table class=\"problems\">\n<thead><tr><th>Page</th><th>What</th><th>Text</th>"
          "<th class=\"at\">x (in)</th><th class=\"at\">y (in)</th></tr></thead>\n<tbody>\n" +
          (problem_rows_.empty() ? none_row(5) : problem_rows_) +
          "</tbody>\n</table>\n<p class=\"none\">Positions: a symbol's top left corner, a "
          "message frame's bottom left corner, where a symbol was drawn: the cursor.</p>\n"
          "</section>\n</aside>\n</div>\n<script>" +
          std::string(script) + "</script>\n</body>\n</html>\n");
    errno = 0;
    out_.close();
    if (!out_)
        throw std::runtime_error("cannot write the report to " + path_.string() + ": " +
                                 std::strerror(errno));
}

} // namespace bcfilt_sim
