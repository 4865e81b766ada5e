// Reed-Solomon error correction over GF(256), as the verifier's own
// reference decode of matrix symbols needs it: it corrects a block of
// sampled codewords and says how many it had to correct, which is what
// unused error correction measures.
#pragma once

#include <cstdint>
#include <span>

namespace bcfilt_sim::grade {

struct rs_code {
    uint16_t polynomial = 0x12D; // the field: Data Matrix x^8+x^5+x^3+x^2+1, QR Code 0x11D
    int first_root = 1;          // the generator's roots alpha^first_root ... (QR Code: 0)
};
inline constexpr rs_code data_matrix_code{0x12D, 1};
inline constexpr rs_code qr_code_code{0x11D, 0};

struct rs_outcome {
    bool corrected = false; // the block is a codeword now (false: beyond the code's capacity)
    int errors = 0;         // codewords changed
};

// `block`: data codewords then `check` check codewords, the first the
// highest-order coefficient. Corrected in place.
rs_outcome rs_correct(std::span<uint8_t> block, int check, const rs_code& code);

} // namespace bcfilt_sim::grade
