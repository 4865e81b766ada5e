#include "sim/verify.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace bcfilt_sim {

namespace {

// One line per value: control bytes, quotes and backslashes escaped so that
// outer spaces and full-ASCII control characters show.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string row(int page, const std::string& what, double x, double y, const std::string& text) {
    char head[64];
    std::snprintf(head, sizeof head, "%4d  %-16s %7.3f %7.3f  ", page + 1, what.c_str(), x, y);
    return head + quoted(text) + "\n";
}

// The scanner reports a symbol crossed by a text line or a frame as one
// symbol per uncrossed stretch of its bars: the same reading, the same
// columns, one stretch above the next. They are counted once.
void merge_pieces(std::vector<found_symbol>& found, int dpi) {
    const int column_slack = std::max(dpi / 300, 1);
    const int gap_limit = dpi / 5;
    for (size_t i = 0; i < found.size(); ++i) {
        for (size_t j = i + 1; j < found.size();) {
            found_symbol& a = found[i];
            const found_symbol& b = found[j];
            const int gap = std::max(a.top, b.top) - std::min(a.bottom, b.bottom);
            if (a.format == b.format && a.text == b.text &&
                std::abs(a.left - b.left) <= column_slack &&
                std::abs(a.right - b.right) <= column_slack && gap < gap_limit) {
                a.left = std::min(a.left, b.left);
                a.right = std::max(a.right, b.right);
                a.top = std::min(a.top, b.top);
                a.bottom = std::max(a.bottom, b.bottom);
                found.erase(found.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
}

} // namespace

bool decodable_here(int identifier) {
    switch (identifier) {
    case 9002: case 11000:                                 // raw symbol values
    case 24650: case 24651: case 24660: case 24661:        // Industrial, Matrix 2 of 5
    case 24760: case 24761: case 24762: case 24763:        // MSI Plessey, Code 11
    case 24770: case 24771: case 24772:                    // POSTNET
        return false;
    default: return true;
    }
}

verify_result verify_stream(std::span<const uint8_t> filtered_stream,
                            const verify_options& options) {
    render_options render;
    render.dpi = options.dpi;
    render.host_unit = options.host_unit;
    render_result rendered = render_stream(filtered_stream, render);

    verify_result result;
    result.pages = std::move(rendered.pages);
    result.drawn = std::move(rendered.drawn);
    result.notes = std::move(rendered.notes);
    result.warnings = std::move(rendered.warnings);
    result.warning_offsets = std::move(rendered.warning_offsets);
    result.tally.resize(result.pages.size());
    for (const symbol_mark& mark : result.drawn) {
        // A symbol announced on a sheet that was never printed cannot be
        // decoded: it still counts.
        const auto page = static_cast<size_t>(mark.page);
        if (page >= result.tally.size()) result.tally.resize(page + 1);
        if (decodable_here(mark.identifier))
            ++result.tally[page].drawn;
        else
            ++result.tally[page].unchecked;
    }

    for (size_t i = 0; i < result.pages.size(); ++i) {
        const double dpi = result.pages[i].dpi;
        std::vector<found_symbol> found = scan_page(result.pages[i], options.scan);
        merge_pieces(found, result.pages[i].dpi);
        for (found_symbol& symbol : found) {
            symbol.page = static_cast<int>(i) + 1;
            decoded_symbol decoded;
            decoded.page = static_cast<int>(i);
            decoded.format = symbol.format;
            decoded.text = symbol.text;
            decoded.left_inch = symbol.left / dpi;
            decoded.top_inch = symbol.top / dpi;
            decoded.right_inch = symbol.right / dpi;
            decoded.bottom_inch = symbol.bottom / dpi;
            decoded.scanned = std::move(symbol);
            ++result.tally[i].decoded;
            result.found.push_back(std::move(decoded));
        }
    }
    result.every_symbol_decoded =
        std::all_of(result.tally.begin(), result.tally.end(),
                    [](const page_tally& page) { return page.decoded >= page.drawn; });
    return result;
}

std::string verify_report(const verify_result& result) {
    struct line {
        int page;
        double y, x;
        std::string text;
    };
    std::vector<line> lines;
    for (const decoded_symbol& s : result.found) {
        std::string text = row(s.page, s.format, s.left_inch, s.top_inch, s.text);
        // Code 39 reads two ways; the other reading, where it differs, helps
        // tell a full-ASCII symbol from a plain one.
        const auto& full_ascii = s.scanned.code39_full_ascii;
        if (full_ascii && *full_ascii != s.scanned.code39_plain) {
            text.pop_back();
            text += s.text == *full_ascii ? "  plain " + quoted(s.scanned.code39_plain)
                                          : "  full ASCII " + quoted(*full_ascii);
            text += "\n";
        }
        lines.push_back({s.page, s.top_inch, s.left_inch, std::move(text)});
    }
    for (const note_record& n : result.notes)
        lines.push_back({n.page, n.y_inch, n.x_inch,
                         row(n.page, "note (refused)", n.x_inch, n.y_inch, n.text)});
    std::stable_sort(lines.begin(), lines.end(), [](const line& a, const line& b) {
        return std::tie(a.page, a.y, a.x) < std::tie(b.page, b.y, b.x);
    });

    std::string report = "page  symbol            x (in)  y (in)  text\n";
    for (const line& l : lines)
        report += l.text;

    int drawn = 0;
    int decoded = 0;
    for (size_t page = 0; page < result.tally.size(); ++page) {
        const page_tally& t = result.tally[page];
        drawn += t.drawn;
        decoded += t.decoded;
        if (t.decoded >= t.drawn) continue;
        report += "page " + std::to_string(page + 1) + ": " + std::to_string(t.drawn) + " drawn, " +
                  std::to_string(t.decoded) + " decoded; drawn at (in):";
        for (const symbol_mark& mark : result.drawn) {
            if (mark.page != static_cast<int>(page)) continue;
            char at[40];
            std::snprintf(at, sizeof at, " %.3f,%.3f", mark.x_inch, mark.y_inch);
            report += at;
        }
        report += "\n";
    }
    int unchecked = 0;
    for (const page_tally& t : result.tally) unchecked += t.unchecked;
    report += std::to_string(drawn) + (drawn == 1 ? " symbol" : " symbols") + " drawn, " +
              std::to_string(decoded) + " decoded";
    if (unchecked != 0)
        report += "; " + std::to_string(unchecked) + " more drawn that no decoder here reads";
    report += "\n";
    return report;
}

} // namespace bcfilt_sim
