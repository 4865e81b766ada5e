// PNG files of the pages: 8-bit gray, every row stored as its difference
// from the row above (PNG filter 2, "Up"), the differences compressed as
// runs of equal bytes in one fixed-Huffman deflate block. A page is mostly
// white, so most rows are one run of zeros: the encoder passes over them a
// word at a time instead of having zlib search for matches in every byte
// (a 600 dpi page in a few milliseconds rather than some 200; the files are
// about a quarter larger than zlib's fastest level makes them).
#include "sim/render/render.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace bcfilt_sim {

namespace {

constexpr std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0) {
    crc = ~crc;
    for (const uint8_t byte : bytes)
        crc = crc_table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void put_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
    put_u32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc32(std::span(out).subspan(start)));
}

// Deflate writes Huffman codes from their first bit; bits are packed from
// the low end of each byte.
constexpr uint32_t reversed(uint32_t code, int length) {
    uint32_t out = 0;
    for (int i = 0; i < length; ++i)
        out |= ((code >> i) & 1) << (length - 1 - i);
    return out;
}

struct bit_code {
    uint32_t bits = 0; // in writing order
    int length = 0;
};

// The fixed literal/length code: 0..143 eight bits from 0x30, 144..255 nine
// bits from 0x190, 256..279 seven bits from 0, 280..287 eight bits from 0xC0.
constexpr bit_code fixed_code(int symbol) {
    if (symbol < 144) return {reversed(0x30 + symbol, 8), 8};
    if (symbol < 256) return {reversed(0x190 + symbol - 144, 9), 9};
    if (symbol < 280) return {reversed(symbol - 256, 7), 7};
    return {reversed(0xC0 + symbol - 280, 8), 8};
}

constexpr int shortest_match = 3;
constexpr int longest_match = 258;

// A match of each length at distance 1 (the byte before repeated): the
// length's code, its extra bits and the distance code 0 (five bits).
constexpr std::array<bit_code, longest_match + 1> match_codes = [] {
    constexpr std::array<int, 29> base = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr std::array<int, 29> extra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<bit_code, longest_match + 1> codes{};
    for (int length = shortest_match; length <= longest_match; ++length) {
        size_t k = base.size() - 1;
        while (base[k] > length)
            --k;
        const bit_code symbol = fixed_code(257 + static_cast<int>(k));
        const auto above_base = static_cast<uint32_t>(length - base[k]);
        codes[static_cast<size_t>(length)] = {symbol.bits | above_base << symbol.length,
                                              symbol.length + extra[k] + 5};
    }
    return codes;
}();

class bit_writer {
  public:
    explicit bit_writer(std::vector<uint8_t>& out) : out_(out) {}
    void put(bit_code code) {
        pending_ |= static_cast<uint64_t>(code.bits) << count_;
        count_ += code.length;
        while (count_ >= 8) {
            out_.push_back(static_cast<uint8_t>(pending_));
            pending_ >>= 8;
            count_ -= 8;
        }
    }
    void to_byte_boundary() {
        if (count_ > 0) out_.push_back(static_cast<uint8_t>(pending_));
        pending_ = 0;
        count_ = 0;
    }

  private:
    std::vector<uint8_t>& out_;
    uint64_t pending_ = 0;
    int count_ = 0;
};

// The zlib stream of the filtered rows: runs of one byte value are a
// literal and matches at distance 1; the Adler-32 sum is added up per run.
class run_deflater {
  public:
    explicit run_deflater(std::vector<uint8_t>& out) : out_(out), bits_(out) {
        out_.push_back(0x78); // deflate, 32 KiB window
        out_.push_back(0x01); // no dictionary, the header check
        bits_.put({1, 1});    // the last block...
        bits_.put({1, 2});    // ...with the fixed codes
    }

    // `count` bytes of `value` more.
    void run(uint8_t value, size_t count) {
        if (count == 0) return;
        if (run_length_ != 0 && value != run_value_) end_run();
        run_value_ = value;
        run_length_ += count;
    }

    // The bytes, one run at a time.
    void bytes(std::span<const uint8_t> data) {
        for (size_t i = 0; i < data.size();) {
            const uint8_t value = data[i];
            const size_t end = run_end(data, i);
            run(value, end - i);
            i = end;
        }
    }

    void finish() {
        end_run();
        bits_.put(fixed_code(256));
        bits_.to_byte_boundary();
        put_u32(out_, sum_b_ << 16 | sum_a_);
    }

  private:
    static constexpr uint64_t adler_modulus = 65521;

    // The end of the run of data[from]'s value, words at a time.
    static size_t run_end(std::span<const uint8_t> data, size_t from) {
        const uint64_t pattern = 0x0101010101010101ull * data[from];
        size_t end = from + 1;
        for (; end + 8 <= data.size(); end += 8) {
            uint64_t word;
            std::memcpy(&word, data.data() + end, sizeof word);
            if (word != pattern) break;
        }
        while (end < data.size() && data[end] == data[from])
            ++end;
        return end;
    }

    void end_run() {
        const uint64_t n = run_length_;
        const uint64_t v = run_value_;
        sum_b_ = static_cast<uint32_t>(
            (sum_b_ + n % adler_modulus * sum_a_ + v * (n * (n + 1) / 2 % adler_modulus)) %
            adler_modulus);
        sum_a_ = static_cast<uint32_t>((sum_a_ + n % adler_modulus * v) % adler_modulus);

        size_t left = run_length_;
        if (!last_byte_ || *last_byte_ != run_value_) {
            bits_.put(fixed_code(run_value_));
            --left;
        }
        for (; left >= shortest_match; left -= std::min<size_t>(left, longest_match))
            bits_.put(match_codes[std::min<size_t>(left, longest_match)]);
        for (; left > 0; --left)
            bits_.put(fixed_code(run_value_));
        last_byte_ = run_value_;
        run_length_ = 0;
    }

    std::vector<uint8_t>& out_;
    bit_writer bits_;
    uint8_t run_value_ = 0;
    size_t run_length_ = 0;
    std::optional<uint8_t> last_byte_;
    uint32_t sum_a_ = 1, sum_b_ = 0;
};

constexpr uint8_t filter_up = 2;

std::vector<uint8_t> zlib_rows(const page_image& page) {
    std::vector<uint8_t> out;
    run_deflater deflater(out);
    const auto width = static_cast<size_t>(page.width);
    // The row above the first is zero: its differences are its bytes.
    std::vector<uint8_t> above(width, 0), difference(width);
    const uint8_t* previous = above.data();
    for (int y = 0; y < page.height; ++y) {
        const uint8_t* row = page.gray.data() + static_cast<size_t>(y) * width;
        deflater.run(filter_up, 1);
        if (std::memcmp(row, previous, width) == 0) {
            deflater.run(0, width);
        } else {
            for (size_t x = 0; x < width; ++x)
                difference[x] = static_cast<uint8_t>(row[x] - previous[x]);
            deflater.bytes(difference);
        }
        previous = row;
    }
    deflater.finish();
    return out;
}

} // namespace

std::vector<uint8_t> encode_png(const page_image& page) {
    if (page.width <= 0 || page.height <= 0 || page.dpi <= 0 ||
        page.gray.size() != static_cast<size_t>(page.width) * static_cast<size_t>(page.height))
        throw std::runtime_error("not a complete page image");
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_u32(header, static_cast<uint32_t>(page.width));
    put_u32(header, static_cast<uint32_t>(page.height));
    header.insert(header.end(),
                  {8, 0, 0, 0, 0}); // 8-bit gray, deflate, filtered rows, no interlace
    put_chunk(png, "IHDR", header);
    std::vector<uint8_t> resolution;
    const auto per_metre = static_cast<uint32_t>(page.dpi / 0.0254 + 0.5);
    put_u32(resolution, per_metre);
    put_u32(resolution, per_metre);
    resolution.push_back(1); // per metre
    put_chunk(png, "pHYs", resolution);
    put_chunk(png, "IDAT", zlib_rows(page));
    put_chunk(png, "IEND", {});
    return png;
}

void write_png(const page_image& page, const std::filesystem::path& path) {
    std::vector<uint8_t> png;
    try {
        png = encode_png(page);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("cannot write " + path.string() + ": " + e.what());
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    const char* error =
        std::fwrite(png.data(), 1, png.size(), file) == png.size() ? nullptr : std::strerror(errno);
    if (std::fclose(file) != 0 && !error) error = std::strerror(errno);
    if (error) throw std::runtime_error("cannot write " + path.string() + ": " + error);
}

} // namespace bcfilt_sim
