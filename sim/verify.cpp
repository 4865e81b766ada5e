#include "sim/verify.h"

#include "sim/grade/grade.h"
#include "sim/scan/postal_decode.h"

#include <zint.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <tuple>

namespace bcfilt_sim {

namespace {

// One line per value, every byte shown as it is: control bytes, DEL and the
// bytes from 0x80 up as \xHH (so that outer spaces, full-ASCII control
// characters, FNC1 separators and binary or Latin-1 content show exactly),
// quotes and backslashes after a backslash.
std::string quoted_bytes(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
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
    return out + "\"";
}

// The columns: page, symbology, the symbology identifier the decoder reports
// ("-" where none does), the position, when graded the grade; the text
// follows. The header is written with the same widths.
std::string row_head(int page, const std::string& what, const std::string& identifier, double x,
                     double y, const std::string* grade = nullptr) {
    char head[128];
    std::snprintf(head, sizeof head, "%4d  %-16s %-3s %7.3f %7.3f  ", page + 1, what.c_str(),
                  identifier.empty() ? "-" : identifier.c_str(), x, y);
    if (grade == nullptr) return head;
    char column[32];
    std::snprintf(column, sizeof column, "%-11s", grade->c_str());
    return head + std::string(column);
}

std::string table_header(bool graded) {
    char header[96];
    std::snprintf(header, sizeof header, "%4s  %-16s %-3s %7s %7s  %s", "page", "symbol", "AIM",
                  "x (in)", "y (in)", graded ? "grade      " : "");
    return header + std::string("text\n");
}

std::string row(int page, const std::string& what, const std::string& identifier, double x,
                double y, std::string_view text, const std::string* grade = nullptr) {
    return row_head(page, what, identifier, x, y, grade) + quoted_bytes(text) + "\n";
}

const std::string no_grade = "-";

// What the table shows of a symbol: the bytes the decoder read, as the
// symbol carries them, not a character set's reading of them (zxing-cpp's
// text is UTF-8 from an encoding it guesses); postal symbols: the data the
// bar reader's decoders composed.
std::string_view content_of(const decoded_symbol& s) {
    if (s.postal) return s.text;
    const std::vector<uint8_t>& bytes = s.scanned.bytes;
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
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

// -- Postal symbols: the bar reader, the decoders and libzint ---------------------------

enum class postal_family { intelligent_mail, australia_post, rm4scc, postnet };

struct postal_type {
    int identifier;
    postal_family family;
    std::string_view fcc; // Australia Post: the format control code the type draws
    size_t bars;          // the bars the plug-in draws
};

constexpr postal_type postal_types[] = {
    {24770, postal_family::postnet, "", 32},
    {24771, postal_family::postnet, "", 52},
    {24772, postal_family::postnet, "", 62},
    {24780, postal_family::rm4scc, "", 30},
    {24785, postal_family::australia_post, "11", 37},
    {24786, postal_family::australia_post, "59", 52},
    {24787, postal_family::australia_post, "62", 67},
    {24788, postal_family::australia_post, "45", 37},
    {24790, postal_family::intelligent_mail, "", 65},
};

const postal_type* postal_type_of(int identifier) {
    for (const postal_type& type : postal_types)
        if (type.identifier == identifier) return &type;
    return nullptr;
}

std::string format_of(postal_family family) {
    switch (family) {
    case postal_family::intelligent_mail: return "IntelligentMail";
    case postal_family::australia_post: return "AustraliaPost";
    case postal_family::rm4scc: return "RM4SCC";
    case postal_family::postnet: return "POSTNET";
    }
    return "";
}

// A mark and the postal symbol found for it are paired when the symbol's
// box lies this close to the mark's cursor (the plug-in draws its bars from
// the cursor: the foot of the first bar, the foot of the last (RM4SCC), or
// the top of the first inside a host-language command).
constexpr double postal_near_inch = 0.5;

double distance_inch(const symbol_mark& mark, const postal_symbol& symbol, double dpi) {
    const double dx =
        std::max({symbol.left / dpi - mark.x_inch, 0.0, mark.x_inch - symbol.right / dpi});
    const double dy =
        std::max({symbol.top / dpi - mark.y_inch, 0.0, mark.y_inch - symbol.bottom / dpi});
    return std::max(dx, dy);
}

struct postal_outcome {
    bool passed = false;
    std::string text, note, why;
};

// Compares the bars with libzint's for `zint_data`; the note names the data
// given to libzint when it is not the text's.
void compare_with_libzint(postal_outcome& outcome, const postal_symbol& symbol, int symbology,
                          const std::string& zint_data, bool name_the_data) {
    const std::optional<bool> same = zint_postal_bars_equal(symbology, zint_data, symbol.bars);
    if (!same) {
        outcome.why = "libzint refuses " + quoted_bytes(zint_data);
    } else if (!*same) {
        outcome.why = "the bars are not libzint's for " + quoted_bytes(zint_data);
    } else {
        outcome.note += "bars as libzint's";
        if (name_the_data) outcome.note += " for " + quoted_bytes(zint_data);
        outcome.passed = true;
    }
}

postal_outcome check_postal(const postal_type& type, const postal_symbol& symbol) {
    postal_outcome outcome;
    switch (type.family) {
    case postal_family::intelligent_mail: {
        const imail_reading r = decode_intelligent_mail(symbol.bars);
        if (!r.ok) return {false, "", "", "not decoded: " + r.why};
        outcome.text = r.data();
        compare_with_libzint(outcome, symbol, BARCODE_USPS_IMAIL, r.data(), false);
        break;
    }
    case postal_family::australia_post: {
        const auspost_reading r = decode_australia_post(symbol.bars);
        if (!r.ok) return {false, "", "", "not decoded: " + r.why};
        if (r.fcc != type.fcc)
            return {false, "", "",
                    "format control code " + r.fcc + " where type " +
                        std::to_string(type.identifier) + " draws " + std::string(type.fcc)};
        outcome.text = r.data();
        outcome.note = "FCC " + r.fcc;
        const std::string info = r.n_info ? *r.n_info : r.c_info.value_or("");
        // Which table the information reads in (no information: none).
        if (!info.empty()) {
            if (r.n_info && r.c_info)
                outcome.note += ", N table (C table: " + quoted_bytes(*r.c_info) + ")";
            else
                outcome.note += r.n_info ? ", N table" : ", C table";
        }
        outcome.note += "; ";
        const int symbology = r.fcc == "45"   ? BARCODE_AUSREPLY
                              : r.fcc == "87" ? BARCODE_AUSROUTE
                              : r.fcc == "92" ? BARCODE_AUSREDIRECT
                                              : BARCODE_AUSPOST;
        // libzint takes the table from the data's length: a field it would
        // not fill is given as the C characters of its triples (the filler
        // as "z"), which draw the same bars.
        compare_with_libzint(outcome, symbol, symbology, r.dpid + r.zint_info, r.zint_info != info);
        break;
    }
    case postal_family::rm4scc: {
        const rm4scc_reading r = decode_rm4scc(symbol.bars);
        if (!r.ok) return {false, "", "", "not decoded: " + r.why};
        outcome.text = r.characters;
        outcome.note = std::string("check ") + r.check + "; ";
        compare_with_libzint(outcome, symbol, BARCODE_RM4SCC, r.characters, false);
        break;
    }
    case postal_family::postnet: {
        const postnet_reading r = decode_postnet(symbol.bars);
        if (!r.ok) return {false, "", "", "not decoded: " + r.why};
        outcome.text = r.digits;
        outcome.note = std::string("check ") + r.check + "; ";
        compare_with_libzint(outcome, symbol, BARCODE_POSTNET, r.digits, false);
        break;
    }
    }
    return outcome;
}

// Finds the postal symbols announced on the page among the bars the reader
// finds there, nearest first, and checks each.
void verify_postal_symbols(page_check& check, const page_image& page) {
    std::vector<const symbol_mark*> marks;
    for (const symbol_mark& mark : check.drawn)
        if (postal_type_of(mark.identifier)) marks.push_back(&mark);
    if (marks.empty()) return;
    const double dpi = page.dpi;
    const std::vector<postal_symbol> symbols = find_postal_symbols(page);

    // Every near pair of a mark and bars of its kind, a symbol of the bar
    // count the type draws before any other.
    struct pairing {
        double miss;
        size_t mark, symbol;
    };
    std::vector<pairing> pairs;
    for (size_t m = 0; m < marks.size(); ++m) {
        const symbol_mark& mark = *marks[m];
        const postal_type& type = *postal_type_of(mark.identifier);
        for (size_t s = 0; s < symbols.size(); ++s) {
            if (symbols[s].four_state == (type.family == postal_family::postnet)) continue;
            const double distance = distance_inch(mark, symbols[s], dpi);
            if (distance > postal_near_inch) continue;
            pairs.push_back({distance + (symbols[s].bars.size() == type.bars ? 0 : 10), m, s});
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const pairing& a, const pairing& b) { return a.miss < b.miss; });
    std::vector<int> symbol_of(marks.size(), -1);
    std::vector<bool> taken(symbols.size(), false);
    for (const pairing& p : pairs) {
        if (symbol_of[p.mark] >= 0 || taken[p.symbol]) continue;
        symbol_of[p.mark] = int(p.symbol);
        taken[p.symbol] = true;
    }

    for (size_t m = 0; m < marks.size(); ++m) {
        const symbol_mark& mark = *marks[m];
        const postal_type& type = *postal_type_of(mark.identifier);
        if (symbol_of[m] < 0) {
            check.unread.push_back({check.index, mark.identifier, format_of(type.family),
                                    mark.x_inch, mark.y_inch,
                                    "no postal bars found where it was drawn", std::nullopt});
            continue;
        }
        const postal_symbol& symbol = symbols[size_t(symbol_of[m])];
        const postal_outcome outcome = check_postal(type, symbol);
        if (!outcome.passed) {
            check.unread.push_back({check.index, mark.identifier, format_of(type.family),
                                    symbol.left / dpi, symbol.top / dpi, outcome.why, symbol});
            continue;
        }
        decoded_symbol decoded;
        decoded.page = check.index;
        decoded.format = format_of(type.family);
        decoded.text = outcome.text;
        decoded.note = outcome.note;
        decoded.left_inch = symbol.left / dpi;
        decoded.top_inch = symbol.top / dpi;
        decoded.right_inch = symbol.right / dpi;
        decoded.bottom_inch = symbol.bottom / dpi;
        decoded.postal = symbol;
        check.found.push_back(std::move(decoded));
    }
}

// The scanner's symbols on the page, then the postal symbols among them,
// top to bottom.
void read_symbols(page_check& check, const page_image& page, const scan_options& options,
                  const std::optional<grade::print_options>& grading) {
    const double dpi = page.dpi;
    std::vector<found_symbol> found = scan_page(page, options);
    merge_pieces(found, page.dpi);
    for (found_symbol& symbol : found) {
        symbol.page = check.index + 1;
        decoded_symbol decoded;
        decoded.page = check.index;
        decoded.format = symbol.format;
        decoded.text = symbol.text;
        decoded.left_inch = symbol.left / dpi;
        decoded.top_inch = symbol.top / dpi;
        decoded.right_inch = symbol.right / dpi;
        decoded.bottom_inch = symbol.bottom / dpi;
        decoded.scanned = std::move(symbol);
        if (decoded.scanned.gs1) decoded.gs1 = gs1::lint(content_of(decoded));
        check.found.push_back(std::move(decoded));
    }
    const size_t scanned_end = check.found.size();
    verify_postal_symbols(check, page);
    if (grading)
        for (decoded_symbol& s : check.found)
            s.grade = s.postal ? grade::grade_postal(page, *s.postal, s.format, *grading)
                               : grade::grade_symbol(page, s.scanned, *grading);
    if (check.found.size() > scanned_end)
        std::stable_sort(check.found.begin(), check.found.end(),
                         [](const decoded_symbol& a, const decoded_symbol& b) {
                             return std::tie(a.top_inch, a.left_inch) <
                                    std::tie(b.top_inch, b.left_inch);
                         });
}

page_check check_page(rendered_page& page, const verify_options& options) {
    page_check check;
    check.index = page.index;
    check.width = page.image.width;
    check.height = page.image.height;
    check.dpi = page.image.dpi;
    check.notes = std::move(page.notes);
    check.drawn = std::move(page.drawn);
    for (const symbol_mark& mark : check.drawn)
        ++(decodable_here(mark.identifier) ? check.tally.drawn : check.tally.unchecked);
    if (options.png) check.png = encode_png(page.image);
    if (options.picture) check.picture = options.picture(page.image);
    if (options.read_symbols) read_symbols(check, page.image, options.scan, options.grade);
    check.tally.decoded = static_cast<int>(check.found.size());
    return check;
}

// A page checked, and its image when the caller keeps the pages.
struct checked_page {
    page_check check;
    page_image image;
    std::exception_ptr error;
};

// Checks the pages the renderer hands over on `threads` threads (or on the
// calling one) and delivers them in page order on the calling thread. At
// most `threads` pages are waiting or being checked: the renderer waits for
// a free thread before it hands over the next.
class page_pipeline {
  public:
    using delivery = std::function<void(checked_page&&)>;

    page_pipeline(const verify_options& options, page_buffers& buffers, bool keep_images,
                  delivery deliver)
        : options_(options), buffers_(buffers), keep_images_(keep_images),
          deliver_(std::move(deliver)) {
        for (int i = 0; i < options.threads && options.threads > 1; ++i)
            workers_.emplace_back([this] { work(); });
    }
    ~page_pipeline() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        work_ready_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
    }
    page_pipeline(const page_pipeline&) = delete;
    page_pipeline& operator=(const page_pipeline&) = delete;

    void add(rendered_page&& page) {
        if (workers_.empty()) {
            deliver(check(page));
            return;
        }
        std::unique_lock lock(mutex_);
        ++added_;
        for (;;) {
            deliver_finished(lock);
            if (in_flight_ < workers_.size()) break;
            page_done_.wait(lock);
        }
        ++in_flight_;
        queue_.push_back(std::move(page));
        work_ready_.notify_one();
    }

    // Waits for the pages handed over and delivers the rest.
    void finish() {
        if (workers_.empty()) return;
        std::unique_lock lock(mutex_);
        for (;;) {
            deliver_finished(lock);
            if (delivered_ == added_) return;
            page_done_.wait(lock);
        }
    }

  private:
    checked_page check(rendered_page& page) {
        checked_page done;
        try {
            done.check = check_page(page, options_);
        } catch (...) {
            done.error = std::current_exception();
        }
        if (keep_images_)
            done.image = std::move(page.image);
        else
            buffers_.give(std::move(page.image.gray));
        return done;
    }

    void deliver(checked_page&& done) {
        if (done.error) std::rethrow_exception(done.error);
        deliver_(std::move(done));
    }

    void work() {
        for (;;) {
            rendered_page page;
            {
                std::unique_lock lock(mutex_);
                work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                page = std::move(queue_.front());
                queue_.pop_front();
            }
            checked_page done = check(page);
            {
                const std::lock_guard lock(mutex_);
                finished_.emplace(page.index, std::move(done));
                --in_flight_;
            }
            page_done_.notify_all();
        }
    }

    // Delivers the finished pages that come next in order, unlocked meanwhile.
    void deliver_finished(std::unique_lock<std::mutex>& lock) {
        for (auto next = finished_.find(int(delivered_)); next != finished_.end();
             next = finished_.find(int(delivered_))) {
            checked_page done = std::move(next->second);
            finished_.erase(next);
            ++delivered_;
            lock.unlock();
            try {
                deliver(std::move(done));
            } catch (...) {
                lock.lock();
                throw;
            }
            lock.lock();
        }
    }

    const verify_options& options_;
    page_buffers& buffers_;
    bool keep_images_;
    delivery deliver_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable work_ready_, page_done_;
    std::deque<rendered_page> queue_;
    std::map<int, checked_page> finished_;
    size_t in_flight_ = 0, added_ = 0, delivered_ = 0;
    bool stopping_ = false;
};

verify_result verify_pages(std::span<const uint8_t> filtered_stream, const verify_options& options,
                           bool keep_images, const page_check_consumer& on_page) {
    page_buffers buffers;
    render_options render;
    render.dpi = options.dpi;
    render.host_unit = options.host_unit;
    render.paper = options.paper;
    render.buffers = &buffers;

    verify_result result;
    page_pipeline pipeline(options, buffers, keep_images, [&](checked_page&& done) {
        if (keep_images) result.pages.push_back(std::move(done.image));
        const page_check& check = done.check;
        result.found.insert(result.found.end(), check.found.begin(), check.found.end());
        result.unread.insert(result.unread.end(), check.unread.begin(), check.unread.end());
        result.tally.push_back(check.tally);
        if (on_page) on_page(check);
    });
    render_result rendered =
        render_stream(filtered_stream, render,
                      [&pipeline](rendered_page&& page) { pipeline.add(std::move(page)); });
    pipeline.finish();

    result.drawn = std::move(rendered.drawn);
    result.notes = std::move(rendered.notes);
    result.warnings = std::move(rendered.warnings);
    result.warning_offsets = std::move(rendered.warning_offsets);
    // A symbol announced on a sheet that was never printed cannot be
    // decoded: it still counts.
    const size_t printed = result.tally.size();
    for (const symbol_mark& mark : result.drawn) {
        const auto page = static_cast<size_t>(mark.page);
        if (page < printed) continue;
        if (page >= result.tally.size()) result.tally.resize(page + 1);
        ++(decodable_here(mark.identifier) ? result.tally[page].drawn
                                           : result.tally[page].unchecked);
    }
    result.graded = options.grade.has_value();
    result.every_symbol_decoded =
        result.unread.empty() &&
        std::all_of(result.tally.begin(), result.tally.end(),
                    [](const page_tally& page) { return page.decoded >= page.drawn; });
    return result;
}

} // namespace

bool decodable_here(int identifier) {
    switch (identifier) {
    case 9002:
    case 11000: // raw symbol values
    case 24650:
    case 24651:
    case 24660:
    case 24661: // Industrial, Matrix 2 of 5
    case 24760:
    case 24761:
    case 24762:
    case 24763: // MSI Plessey, Code 11
        return false;
    default: return true;
    }
}

verify_result verify_stream(std::span<const uint8_t> filtered_stream,
                            const verify_options& options) {
    return verify_pages(filtered_stream, options, true, {});
}

verify_result verify_stream(std::span<const uint8_t> filtered_stream, const verify_options& options,
                            const page_check_consumer& on_page) {
    return verify_pages(filtered_stream, options, false, on_page);
}

std::string verify_report(const verify_result& result) {
    struct line {
        int page;
        double y, x;
        std::string text;
    };
    std::vector<line> lines;
    const bool graded = result.graded;
    for (const decoded_symbol& s : result.found) {
        const std::string label = s.grade ? s.grade->label() : no_grade;
        std::string text = row(s.page, s.format, s.postal ? "" : s.scanned.symbology_identifier,
                               s.left_inch, s.top_inch, content_of(s), graded ? &label : nullptr);
        // Code 39 reads two ways; the other reading, where it differs, helps
        // tell a full-ASCII symbol from a plain one.
        const auto& full_ascii = s.scanned.code39_full_ascii;
        if (full_ascii && *full_ascii != s.scanned.code39_plain) {
            text.pop_back();
            text += s.text == *full_ascii ? "  plain " + quoted_bytes(s.scanned.code39_plain)
                                          : "  full ASCII " + quoted_bytes(*full_ascii);
            text += "\n";
        }
        if (!s.note.empty()) {
            text.pop_back();
            text += "  " + s.note + "\n";
        }
        if (s.gs1 && !s.gs1->ok()) {
            text.pop_back();
            text += "  " + s.gs1->summary() + "\n";
        }
        if (s.grade && s.grade->graded && s.grade->grade < 3.5) {
            text.pop_back();
            std::string below;
            for (const std::string& p : s.grade->below())
                below += (below.empty() ? "" : ", ") + p;
            text += "  below A: " + below + "\n";
        }
        lines.push_back({s.page, s.top_inch, s.left_inch, std::move(text)});
    }
    for (const unread_symbol& u : result.unread)
        lines.push_back(
            {u.page, u.y_inch, u.x_inch,
             row_head(u.page, u.format, "", u.x_inch, u.y_inch, graded ? &no_grade : nullptr) +
                 "not read: " + u.why + "\n"});
    for (const note_record& n : result.notes)
        lines.push_back({n.page, n.y_inch, n.x_inch,
                         row(n.page, "note (refused)", "", n.x_inch, n.y_inch, n.text,
                             graded ? &no_grade : nullptr)});
    std::stable_sort(lines.begin(), lines.end(), [](const line& a, const line& b) {
        return std::tie(a.page, a.y, a.x) < std::tie(b.page, b.y, b.x);
    });

    std::string report = table_header(graded);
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
    for (const page_tally& t : result.tally)
        unchecked += t.unchecked;
    report += std::to_string(drawn) + (drawn == 1 ? " symbol" : " symbols") + " drawn, " +
              std::to_string(decoded) + " decoded";
    if (unchecked != 0)
        report += "; " + std::to_string(unchecked) + " more drawn that no decoder here reads";
    report += "\n";
    return report;
}

} // namespace bcfilt_sim
