#pragma once

// A deterministic corpus of Data Matrix data in nine kinds, for comparing
// encodations: the same strings on every machine and every run (the
// generator's raw numbers only, no distribution objects).

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace data_matrix_test {

struct corpus_entry {
    std::string kind;
    std::vector<uint8_t> data;
    bool gs1 = false;     // FNC1 as 0x81 between the element strings
    std::string zint_gs1; // the same element strings for libzint: "[01]...[10]..."
};

inline const std::vector<std::string>& corpus_kinds() {
    static const std::vector<std::string> kinds = {"part labels", "GS1",          "URLs",
                                                   "lower case",  "upper case",   "digits",
                                                   "binary",      "EDIFACT-like", "Latin-1"};
    return kinds;
}

class corpus_maker {
  public:
    explicit corpus_maker(uint32_t seed) : random_(seed) {}

    std::vector<corpus_entry> make(uint32_t count) {
        std::vector<corpus_entry> corpus;
        const auto kinds = static_cast<uint32_t>(corpus_kinds().size());
        for (uint32_t i = 0; i < count; ++i) {
            corpus_entry e;
            e.kind = corpus_kinds()[i % kinds];
            std::string s;
            switch (i % kinds) {
            case 0: s = part_label(); break;
            case 1: gs1(e); break;
            case 2: s = url(); break;
            case 3: s = prose(false); break;
            case 4: s = prose(true); break;
            case 5: s = digits(1 + below(i % 20 == 5 ? 600 : 60)); break;
            case 6:
                for (uint32_t n = 1 + below(i % 20 == 6 ? 900 : 120); n > 0; --n)
                    s += char(below(256));
                break;
            case 7: s = edifact(); break;
            default: s = latin1(); break;
            }
            if (!e.gs1) e.data.assign(s.begin(), s.end());
            corpus.push_back(std::move(e));
        }
        return corpus;
    }

  private:
    uint32_t below(uint32_t n) { return uint32_t(random_() % n); }
    char pick(const std::string& set) { return set[below(uint32_t(set.size()))]; }
    std::string run(const std::string& set, uint32_t n) {
        std::string s;
        while (n-- > 0)
            s += pick(set);
        return s;
    }
    std::string digits(uint32_t n) { return run("0123456789", n); }
    std::string word(const std::vector<std::string>& words) {
        return words[below(uint32_t(words.size()))];
    }

    std::string part_label() {
        static const std::vector<std::string> prefixes = {"",     "P/N ", "S/N ", "LOT ",
                                                          "REF ", "PN:",  "QTY ", "MFG "};
        std::string s = word(prefixes);
        const uint32_t fields = 1 + below(5);
        for (uint32_t f = 0; f < fields; ++f) {
            if (f != 0) s += pick(" -/.:");
            switch (below(4)) {
            case 0: s += run("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1 + below(6)); break;
            case 1: s += digits(2 + below(7)); break;
            case 2: s += run("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 3 + below(8)); break;
            default: s += word({"REV A", "REV B", "ROHS", "X12", "TYPE 4", "EA", "PCS"}); break;
            }
        }
        return s;
    }

    // Element strings: fixed-length AIs need no separator, the others one
    // unless they come last.
    void gs1(corpus_entry& e) {
        struct ai {
            const char* number;
            uint32_t length; // fixed length, or the longest variable one
            bool fixed;
            const char* set;
        };
        static const std::string alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        static const ai ais[] = {
            {"01", 14, true, "0123456789"}, {"17", 6, true, "0123456789"},
            {"11", 6, true, "0123456789"},  {"3103", 6, true, "0123456789"},
            {"10", 20, false, nullptr},     {"21", 20, false, nullptr},
            {"400", 30, false, nullptr},    {"240", 30, false, nullptr},
            {"91", 60, false, nullptr},     {"30", 8, false, "0123456789"},
        };
        e.gs1 = true;
        const uint32_t count = 1 + below(5);
        for (uint32_t k = 0; k < count; ++k) {
            const ai& a = ais[k == 0 && below(3) != 0 ? 0 : below(10)];
            const uint32_t n = a.fixed ? a.length : 1 + below(a.length);
            std::string value =
                a.set ? run(a.set, n) : run(below(4) == 0 ? alnum + "abcdefxyz-./" : alnum, n);
            if (std::string(a.number) == "01") value = digits(14);
            const std::string field = std::string(a.number) + value;
            e.data.insert(e.data.end(), field.begin(), field.end());
            e.zint_gs1 += "[" + std::string(a.number) + "]" + value;
            if (!a.fixed && k + 1 < count) e.data.push_back(0x81);
        }
    }

    std::string url() {
        static const std::vector<std::string> hosts = {"www.example.com", "shop.example.org",
                                                       "id.gs1.org", "qr.example.de", "a.co"};
        static const std::vector<std::string> parts = {
            "products", "item", "de", "en", "track", "01", "download", "v2", "index.html"};
        std::string s = below(5) == 0 ? "http://" : "https://";
        s += word(hosts);
        for (uint32_t n = below(5); n > 0; --n)
            s += "/" + (below(3) == 0 ? digits(2 + below(12)) : word(parts));
        if (below(2) == 0) s += "?id=" + digits(1 + below(8)) + "&ref=" + run("abcdefghij", 3);
        return s;
    }

    std::string prose(bool upper) {
        static const std::vector<std::string> words = {
            "the",    "quick", "brown",  "fox",      "jumps",   "over", "lazy",  "dog",
            "print",  "label", "order",  "shipping", "address", "of",   "and",   "a",
            "to",     "in",    "for",    "with",     "street",  "city", "north", "box",
            "number", "ship",  "handle", "care",     "fragile", "this", "side",  "up"};
        std::string s;
        const uint32_t count = 1 + below(below(10) == 0 ? 150 : 25);
        for (uint32_t k = 0; k < count; ++k) {
            if (k != 0) s += below(8) == 0 ? ", " : below(10) == 0 ? ". " : " ";
            s += word(words);
        }
        if (below(3) == 0) s += below(2) == 0 ? "." : " " + digits(1 + below(5));
        if (upper)
            for (char& c : s)
                if (c >= 'a' && c <= 'z') c = char(c - 32);
        return s;
    }

    std::string edifact() {
        static const std::vector<std::string> tags = {"UNB", "UNH", "BGM", "DTM", "NAD",
                                                      "LIN", "QTY", "UNT", "UNZ", "RFF"};
        std::string s = below(3) == 0 ? "UNA:+.? '" : "";
        for (uint32_t n = 1 + below(below(8) == 0 ? 30 : 6); n > 0; --n) {
            s += word(tags);
            for (uint32_t k = 1 + below(4); k > 0; --k) {
                s += '+';
                s += below(2) == 0 ? digits(1 + below(13))
                                   : run("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1 + below(8));
                if (below(3) == 0) s += ":" + digits(1 + below(3));
            }
            s += '\'';
        }
        return s;
    }

    std::string latin1() {
        // Latin-1 bytes: "Grüße", "Straße", "café", "naïve", "Ærøskøbing", "Señor".
        static const std::vector<std::string> words = {"Gr\xFC\xDF"
                                                       "e",
                                                       "Stra\xDF"
                                                       "e",
                                                       "caf\xE9",
                                                       "na\xEFve",
                                                       "\xC6r\xF8sk\xF8"
                                                       "bing",
                                                       "Se\xF1or",
                                                       "und",
                                                       "der",
                                                       "die",
                                                       "M\xFCnchen",
                                                       "K\xF6ln",
                                                       "Z\xFCrich",
                                                       "\xE0",
                                                       "la",
                                                       "fa\xE7"
                                                       "ade"};
        std::string s;
        for (uint32_t n = 1 + below(below(10) == 0 ? 80 : 12); n > 0; --n) {
            if (!s.empty()) s += below(6) == 0 ? ", " : " ";
            s += word(words);
        }
        return s;
    }

    std::mt19937 random_;
};

} // namespace data_matrix_test
