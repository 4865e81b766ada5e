#include "sim/grade/rs_decode.h"

#include <array>
#include <vector>

namespace bcfilt_sim::grade {

namespace {

struct field {
    std::array<uint8_t, 512> exp{};
    std::array<int, 256> log{};

    explicit field(uint16_t polynomial) {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[size_t(i)] = exp[size_t(i) + 255] = uint8_t(x);
            log[size_t(x)] = i;
            x <<= 1;
            if (x & 0x100) x ^= polynomial;
        }
        exp[510] = exp[0];
    }
    uint8_t mul(uint8_t a, uint8_t b) const { return a && b ? exp[size_t(log[a] + log[b])] : 0; }
    uint8_t div(uint8_t a, uint8_t b) const { return a ? exp[size_t(log[a] + 255 - log[b])] : 0; }
    uint8_t power(int e) const { return exp[size_t(((e % 255) + 255) % 255)]; }
};

const field& field_of(uint16_t polynomial) {
    static const field data_matrix(0x12D), qr(0x11D);
    if (polynomial == 0x12D) return data_matrix;
    if (polynomial == 0x11D) return qr;
    static thread_local std::vector<std::pair<uint16_t, field>> others;
    for (const auto& [p, f] : others)
        if (p == polynomial) return f;
    others.emplace_back(polynomial, field(polynomial));
    return others.back().second;
}

// p(x) at x, p[0] the highest-order coefficient.
uint8_t evaluate(const field& f, std::span<const uint8_t> p, uint8_t x) {
    uint8_t y = 0;
    for (const uint8_t c : p)
        y = uint8_t(f.mul(y, x) ^ c);
    return y;
}

} // namespace

// Syndromes, Berlekamp-Massey for the error locator, Chien search for its
// roots, Forney for the values.
rs_outcome rs_correct(std::span<uint8_t> block, int check, const rs_code& code) {
    const field& f = field_of(code.polynomial);
    const int n = int(block.size());
    std::vector<uint8_t> syndromes(static_cast<size_t>(check));
    bool clean = true;
    for (int j = 0; j < check; ++j) {
        syndromes[size_t(j)] = evaluate(f, block, f.power(code.first_root + j));
        clean = clean && syndromes[size_t(j)] == 0;
    }
    if (clean) return {true, 0};

    // Locator lambda(x) = 1 + l1 x + ..., coefficients lowest first.
    std::vector<uint8_t> lambda{1}, previous{1};
    int length = 0, shift = 1;
    uint8_t last_discrepancy = 1;
    for (int r = 0; r < check; ++r) {
        uint8_t d = syndromes[size_t(r)];
        for (int i = 1; i <= length && i < int(lambda.size()); ++i)
            d ^= f.mul(lambda[size_t(i)], syndromes[size_t(r - i)]);
        if (d == 0) {
            ++shift;
            continue;
        }
        std::vector<uint8_t> next = lambda;
        const uint8_t scale = f.div(d, last_discrepancy);
        if (next.size() < previous.size() + size_t(shift))
            next.resize(previous.size() + size_t(shift), 0);
        for (size_t i = 0; i < previous.size(); ++i)
            next[i + size_t(shift)] ^= f.mul(scale, previous[i]);
        if (2 * length <= r) {
            previous = lambda;
            length = r + 1 - length;
            last_discrepancy = d;
            shift = 1;
        } else {
            ++shift;
        }
        lambda = std::move(next);
    }
    while (lambda.size() > 1 && lambda.back() == 0)
        lambda.pop_back();
    const int errors = int(lambda.size()) - 1;
    if (errors != length || 2 * errors > check) return {false, errors};

    // omega(x) = S(x) lambda(x) mod x^check, lowest first.
    std::vector<uint8_t> omega(static_cast<size_t>(check), 0);
    for (int i = 0; i < check; ++i)
        for (int j = 0; j <= i && j < int(lambda.size()); ++j)
            omega[size_t(i)] ^= f.mul(lambda[size_t(j)], syndromes[size_t(i - j)]);

    int found = 0;
    for (int position = 0; position < n; ++position) {
        // The coefficient of x^k, k = n - 1 - position, has locator X = alpha^k.
        const int k = n - 1 - position;
        const uint8_t x_inverse = f.power(-k);
        uint8_t value = 0;
        for (size_t i = lambda.size(); i-- > 0;)
            value = uint8_t(f.mul(value, x_inverse) ^ lambda[i]);
        if (value != 0) continue;
        uint8_t numerator = 0, derivative = 0;
        for (size_t i = omega.size(); i-- > 0;)
            numerator = uint8_t(f.mul(numerator, x_inverse) ^ omega[i]);
        // The formal derivative keeps the odd powers.
        for (size_t i = lambda.size(); i-- > 0;)
            if (i % 2 == 1)
                derivative = uint8_t(derivative ^ f.mul(lambda[i], f.power(-k * int(i - 1))));
        if (derivative == 0) return {false, errors};
        const uint8_t magnitude =
            f.mul(f.power(k * (1 - code.first_root)), f.div(numerator, derivative));
        block[size_t(position)] ^= magnitude;
        ++found;
    }
    if (found != errors) return {false, errors};
    for (int j = 0; j < check; ++j)
        if (evaluate(f, block, f.power(code.first_root + j)) != 0) return {false, errors};
    return {true, errors};
}

} // namespace bcfilt_sim::grade
