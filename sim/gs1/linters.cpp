#include "sim/gs1/linters.h"

#include "sim/gs1/code_lists.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

namespace bcfilt_sim::gs1 {
namespace {

constexpr std::string_view set82 =
    "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view set39 = "#-/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view set64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// The alphanumeric check pair's characters: digits 2-9, capitals but I and O.
constexpr std::string_view set32 = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int reference_year = 2025;

bool digits(std::string_view v) {
    return !v.empty() &&
           std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view v) {
    int n = 0;
    for (const char c : v)
        n = n * 10 + (c - '0');
    return n;
}

std::string quoted(std::string_view v) {
    return "\"" + std::string(v) + "\"";
}

// -- Check digits -------------------------------------------------------------

std::string csum(std::string_view v) {
    if (!digits(v)) return "not all digits";
    int sum = 0;
    int weight = 3;
    for (size_t k = v.size() - 1; k-- > 0;) {
        sum += (v[k] - '0') * weight;
        weight = 4 - weight;
    }
    const int check = (10 - sum % 10) % 10;
    if (check == v.back() - '0') return {};
    return std::string("check digit ") + v.back() + ", mod 10 gives " + std::to_string(check);
}

std::string csumalpha(std::string_view v) {
    if (v.size() < 2) return "too short for a check pair";
    const std::string_view body = v.substr(0, v.size() - 2);
    if (body.find_first_not_of(set82) != std::string_view::npos) return "not set 82";
    if (set32.find(v[v.size() - 2]) == std::string_view::npos ||
        set32.find(v.back()) == std::string_view::npos)
        return "check pair not of digits 2-9 and capitals";
    // Weights: the primes from the right, 2, 3, 5...
    std::vector<int> primes;
    for (int candidate = 2; primes.size() < body.size(); ++candidate) {
        bool prime = true;
        for (int d = 2; d * d <= candidate; ++d)
            prime = prime && candidate % d != 0;
        if (prime) primes.push_back(candidate);
    }
    long sum = 0;
    for (size_t k = 0; k < body.size(); ++k)
        sum += static_cast<long>(set82.find(body[k])) * primes[body.size() - 1 - k];
    sum %= 1021;
    const std::string pair{set32[static_cast<size_t>(sum >> 5)],
                           set32[static_cast<size_t>(sum & 31)]};
    if (v.substr(v.size() - 2) == pair) return {};
    return "check pair " + std::string(v.substr(v.size() - 2)) + ", should be " + pair;
}

std::string iban(std::string_view v) {
    // Norway's are the shortest, 15 characters.
    if (v.size() < 15) return "too short for an IBAN";
    if (!is_iso3166_alpha2(v.substr(0, 2))) return "no country " + quoted(v.substr(0, 2));
    constexpr std::string_view allowed = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (v.find_first_not_of(allowed) != std::string_view::npos) return "not digits and capitals";
    // The country and check digits moved to the end, letters as 10..35, mod 97.
    const std::string moved = std::string(v.substr(4)) + std::string(v.substr(0, 4));
    int rest = 0;
    for (const char c : moved) {
        const int value = static_cast<int>(allowed.find(c));
        rest = (value < 10 ? rest * 10 : rest * 100) + value;
        rest %= 97;
    }
    return rest == 1 ? std::string{} : "IBAN check digits wrong";
}

// -- Dates and times ----------------------------------------------------------

bool leap(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// "yyyy"-"mm"-"dd" as given; day 00 allowed when `day_zero`.
std::string date(int year, std::string_view mm, std::string_view dd, bool day_zero) {
    const int month = number(mm), day = number(dd);
    if (month < 1 || month > 12) return "month " + std::string(mm);
    constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = days[static_cast<size_t>(month - 1)] + (month == 2 && leap(year));
    if (day == 0 && day_zero) return {};
    if (day < 1 || day > last)
        return "day " + std::string(dd) + " of " + std::to_string(year) + "-" + std::string(mm);
    return {};
}

std::string yymmdd(std::string_view v, bool day_zero) {
    if (v.size() != 6 || !digits(v)) return "not six digits";
    return date(full_year(number(v.substr(0, 2))), v.substr(2, 2), v.substr(4, 2), day_zero);
}

std::string yyyymmdd(std::string_view v) {
    if (v.size() != 8 || !digits(v)) return "not eight digits";
    return date(number(v.substr(0, 4)), v.substr(4, 2), v.substr(6, 2), false);
}

std::string two_digits_below(std::string_view v, int limit, const char* what) {
    if (v.size() != 2 || !digits(v) || number(v) >= limit)
        return std::string(what) + " " + quoted(v);
    return {};
}

std::string hhmi(std::string_view v) {
    if (v.size() != 4) return "not four digits";
    std::string fault = two_digits_below(v.substr(0, 2), 24, "hour");
    return fault.empty() ? two_digits_below(v.substr(2), 60, "minute") : fault;
}

// -- Codes --------------------------------------------------------------------

std::string one_of(std::string_view v, std::initializer_list<std::string_view> allowed) {
    for (const std::string_view a : allowed)
        if (v == a) return {};
    return "not one of the codes";
}

std::string listed(bool in_list, std::string_view v, const char* what) {
    return in_list ? std::string{} : quoted(v) + " is no " + what;
}

std::string pcenc(std::string_view v) {
    constexpr std::string_view hex = "0123456789ABCDEFabcdef";
    for (size_t at = v.find('%'); at != std::string_view::npos; at = v.find('%', at + 3))
        if (at + 2 >= v.size() || hex.find(v[at + 1]) == std::string_view::npos ||
            hex.find(v[at + 2]) == std::string_view::npos)
            return "\"%\" not followed by two hex digits";
    return {};
}

std::string at_most(std::string_view v, long long limit, const char* what) {
    if (v.size() != 10 || !digits(v)) return std::string(what) + " not ten digits";
    return std::stoll(std::string(v)) <= limit ? std::string{}
                                               : std::string(what) + " out of range";
}

std::string gcp(std::string_view v) {
    // The shortest GS1 Company Prefix has four digits.
    if (v.size() < 4 || !digits(v.substr(0, 4))) return "does not begin with a company prefix";
    return {};
}

std::string position_in_sequence(std::string_view v) {
    const size_t slash = v.find('/');
    if (slash == std::string_view::npos) return "not position/count";
    const std::string_view position = v.substr(0, slash), count = v.substr(slash + 1);
    if (!digits(position) || !digits(count)) return "not position/count";
    if (position[0] == '0' || count[0] == '0') return "a number beginning with 0";
    if (position.size() > count.size() || (position.size() == count.size() && position > count))
        return "position after the count";
    return {};
}

std::string piece_of_total(std::string_view v) {
    if (v.empty() || v.size() % 2 != 0 || !digits(v)) return "not an even number of digits";
    const std::string_view piece = v.substr(0, v.size() / 2), total = v.substr(v.size() / 2);
    if (piece.find_first_not_of('0') == std::string_view::npos) return "piece 0";
    if (total.find_first_not_of('0') == std::string_view::npos) return "total 0";
    return piece > total ? "piece " + std::string(piece) + " of " + std::string(total)
                         : std::string{};
}

std::string coupon_code(std::string_view v);
std::string coupon_positive_offer(std::string_view v);

using linter = std::function<std::string(std::string_view)>;
struct named_linter {
    std::string_view name;
    linter run;
};

const std::vector<named_linter>& linters() {
    static const std::vector<named_linter> all = {
        {"csum", csum},
        {"csumalpha", csumalpha},
        {"key", gcp},
        {"keyoff1", [](std::string_view v) { return v.empty() ? "empty" : gcp(v.substr(1)); }},
        {"yymmdd", [](std::string_view v) { return yymmdd(v, false); }},
        {"yymmd0", [](std::string_view v) { return yymmdd(v, true); }},
        {"yyyymmdd", yyyymmdd},
        {"hhmi", hhmi},
        {"hh", [](std::string_view v) { return two_digits_below(v, 24, "hour"); }},
        {"mi", [](std::string_view v) { return two_digits_below(v, 60, "minute"); }},
        {"ss", [](std::string_view v) { return two_digits_below(v, 60, "second"); }},
        {"iso3166",
         [](std::string_view v) { return listed(is_iso3166_numeric(v), v, "ISO 3166 country"); }},
        {"iso3166999",
         [](std::string_view v) {
             return listed(v == "999" || is_iso3166_numeric(v), v, "ISO 3166 country");
         }},
        {"iso3166alpha2",
         [](std::string_view v) {
             return listed(is_iso3166_alpha2(v), v, "ISO 3166 alpha-2 country");
         }},
        {"iso4217",
         [](std::string_view v) { return listed(is_iso4217_numeric(v), v, "ISO 4217 currency"); }},
        {"packagetype",
         [](std::string_view v) { return listed(is_package_type(v), v, "package type"); }},
        {"iso5218",
         [](std::string_view v) {
             return one_of(v, {"0", "1", "2", "9"});
         }},
        {"yesno",
         [](std::string_view v) {
             return one_of(v, {"0", "1"});
         }},
        {"winding",
         [](std::string_view v) {
             return one_of(v, {"0", "1", "9"});
         }},
        {"zero", [](std::string_view v) { return one_of(v, {"0"}); }},
        {"nonzero",
         [](std::string_view v) {
             return v.find_first_not_of('0') == std::string_view::npos ? "zero" : "";
         }},
        {"mediatype",
         [](std::string_view v) {
             const bool known = v.size() == 2 && digits(v) &&
                                ((number(v) >= 1 && number(v) <= 10) || number(v) >= 80);
             return listed(known, v, "AIDC media type");
         }},
        {"hyphen",
         [](std::string_view v) {
             return v.find_first_not_of('-') == std::string_view::npos ? "" : "not \"-\"";
         }},
        {"importeridx",
         [](std::string_view v) {
             const bool ok = v.size() == 1 && (set64.find(v[0]) != std::string_view::npos);
             return ok ? "" : "not one of 0-9 A-Z a-z - _";
         }},
        {"nozeroprefix",
         [](std::string_view v) {
             if (!v.empty() && !digits(v)) return "not all digits";
             return !v.empty() && v[0] == '0' ? "begins with 0" : "";
         }},
        {"hasnondigit", [](std::string_view v) { return digits(v) ? "digits only" : ""; }},
        {"pcenc", pcenc},
        {"latitude", [](std::string_view v) { return at_most(v, 1800000000LL, "latitude"); }},
        {"longitude", [](std::string_view v) { return at_most(v, 3600000000LL, "longitude"); }},
        {"posinseqslash", position_in_sequence},
        {"pieceoftotal", piece_of_total},
        {"iban", iban},
        {"couponcode", coupon_code},
        {"couponposoffer", coupon_positive_offer},
    };
    return all;
}

// -- North American coupons ---------------------------------------------------

// Reads a coupon's digits field by field.
struct coupon_reader {
    std::string_view v;
    size_t at = 0;
    std::string fault;

    bool more() const { return fault.empty() && at < v.size(); }
    // One digit among `allowed`.
    int digit(const char* field, std::string_view allowed) {
        if (!fault.empty()) return -1;
        if (at >= v.size())
            fault = std::string(field) + " missing";
        else if (allowed.find(v[at]) == std::string_view::npos)
            fault = std::string(field) + " " + v[at] + " not allowed";
        return fault.empty() ? v[at++] - '0' : -1;
    }
    std::string_view take(const char* field, size_t n) {
        if (!fault.empty()) return {};
        if (v.size() - at < n) {
            fault = std::string(field) + " cut short";
            return {};
        }
        at += n;
        return v.substr(at - n, n);
    }
    // A length digit, then the field; the company prefix of 6 + n digits.
    void company_prefix(const char* field, std::string_view allowed, bool nine_means_none) {
        const int n = digit(field, allowed);
        if (n < 0 || (nine_means_none && n == 9)) return;
        take(field, static_cast<size_t>(n) + 6);
    }
    void purchase(const char* which) {
        const int n = digit(which, "12345");
        if (n > 0) take(which, static_cast<size_t>(n));
        digit("requirement code", "012349");
        take("family code", 3);
    }
    void date(const char* field, std::string& out) {
        const std::string_view d = take(field, 6);
        if (fault.empty()) {
            const std::string wrong = yymmdd(d, false);
            if (!wrong.empty()) fault = std::string(field) + ": " + wrong;
            out = d;
        }
    }
};

std::string coupon_code(std::string_view v) {
    if (!digits(v)) return "not all digits";
    coupon_reader r{v, 0, {}};
    r.company_prefix("company prefix", "0123456", false);
    r.take("offer code", 6);
    const int save = r.digit("save value length", "12345");
    if (save > 0) r.take("save value", static_cast<size_t>(save));
    r.purchase("first purchase");
    std::string expiry, start;
    // The optional fields, each after its number, in this order.
    if (r.more() && v[r.at] == '1') {
        ++r.at;
        r.digit("additional rules code", "0123");
        r.purchase("second purchase");
        r.company_prefix("second company prefix", "01234569", true);
    }
    if (r.more() && v[r.at] == '2') {
        ++r.at;
        r.purchase("third purchase");
        r.company_prefix("third company prefix", "01234569", true);
    }
    if (r.more() && v[r.at] == '3') {
        ++r.at;
        r.date("expiration date", expiry);
    }
    if (r.more() && v[r.at] == '4') {
        ++r.at;
        r.date("start date", start);
        if (r.fault.empty() && !expiry.empty() && start > expiry)
            r.fault = "expires before it starts";
    }
    if (r.more() && v[r.at] == '5') {
        ++r.at;
        const int n = r.digit("serial number length", "0123456789");
        if (n >= 0) r.take("serial number", static_cast<size_t>(n) + 6);
    }
    if (r.more() && v[r.at] == '6') {
        ++r.at;
        const int n = r.digit("retailer length", "1234567");
        if (n > 0) r.take("retailer", static_cast<size_t>(n) + 6);
    }
    if (r.more() && v[r.at] == '9') {
        ++r.at;
        r.digit("save value code", "01256");
        r.digit("applies to item", "012");
        r.digit("store coupon flag", "0123456789");
        r.digit("don't multiply flag", "01");
    }
    if (r.fault.empty() && r.at != v.size()) r.fault = "data after the last field";
    return r.fault;
}

std::string coupon_positive_offer(std::string_view v) {
    if (!digits(v)) return "not all digits";
    coupon_reader r{v, 0, {}};
    r.digit("format code", "01");
    r.company_prefix("funder", "0123456", false);
    r.take("offer code", 6);
    const int n = r.digit("serial number length", "0123456789");
    if (n >= 0) r.take("serial number", static_cast<size_t>(n) + 6);
    if (r.fault.empty() && r.at != v.size()) r.fault = "data after the serial number";
    return r.fault;
}

} // namespace

int full_year(int two_digits) {
    const int century = reference_year / 100 * 100;
    const int difference = two_digits - reference_year % 100;
    if (difference >= 51) return century - 100 + two_digits;
    if (difference <= -50) return century + 100 + two_digits;
    return century + two_digits;
}

std::string run_linter(std::string_view name, std::string_view value) {
    for (const named_linter& l : linters())
        if (l.name == name) return l.run(value);
    return "no such linter";
}

std::string check_charset(char charset, std::string_view value) {
    std::string_view set;
    switch (charset) {
    case 'N': set = "0123456789"; break;
    case 'X': set = set82; break;
    case 'Y': set = set39; break;
    case 'Z': {
        const size_t padding =
            value.size() - std::min(value.size(), value.find_last_not_of('=') + 1);
        if (padding > 2 || (padding > 0 && value.size() % 4 != 0)) return "\"=\" padding wrong";
        value.remove_suffix(padding);
        set = set64;
        break;
    }
    default: return "no such character set";
    }
    const size_t bad = value.find_first_not_of(set);
    if (bad == std::string_view::npos) return {};
    const auto byte = static_cast<unsigned char>(value[bad]);
    char shown[8];
    std::snprintf(shown, sizeof shown, byte >= 0x21 && byte < 0x7F ? "'%c'" : "0x%02X", byte);
    return std::string(shown) + " not in set " +
           (charset == 'N'   ? "N"
            : charset == 'X' ? "82"
            : charset == 'Y' ? "39"
                             : "64");
}

} // namespace bcfilt_sim::gs1
