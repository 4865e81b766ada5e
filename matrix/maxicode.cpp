#include "matrix/maxicode.h"

#include "host/first_use.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace bcfilt {
namespace {

// -- Code sets ----------------------------------------------------------------

enum code_set : uint8_t { set_a, set_b, set_c, set_d, set_e, set_count };

// The byte each value of a code set stands for, as in the code set tables of
// ISO/IEC 16023; -1 for the values that are functions (shifts, latches, pad,
// ECI, numeric shift) rather than characters.
using set_table = std::array<int16_t, 64>;

constexpr set_table make_set(std::initializer_list<std::pair<int, int>> runs) {
    // Each pair: first value, first byte of a run of consecutive bytes; the
    // run ends where the next pair starts or at a -1 byte.
    set_table table{};
    for (auto& entry : table)
        entry = -1;
    const auto* pair = runs.begin();
    for (; pair != runs.end(); ++pair) {
        const int end = pair + 1 != runs.end() ? (pair + 1)->first : 64;
        if (pair->second < 0) continue;
        for (int value = pair->first; value < end; ++value)
            table[value] = static_cast<int16_t>(pair->second + value - pair->first);
    }
    return table;
}

// Runs of (value, byte): a byte of -1 starts a run of functions.
// clang-format off
constexpr std::array<set_table, set_count> set_bytes = {
    // A: CR, capitals, FS GS RS, space, punctuation, digits, ':'.
    make_set({{0, 13}, {1, 'A'}, {27, -1}, {28, 28}, {31, -1}, {32, ' '}, {33, -1}, {34, '"'},
              {59, -1}}),
    // B: '`', small letters, FS GS RS, punctuation.
    make_set({{0, '`'}, {1, 'a'}, {27, -1}, {28, 28}, {31, -1}, {32, '{'}, {33, -1}, {34, '}'},
              {35, '~'}, {36, 127}, {37, ';'}, {38, '<'}, {42, '['}, {43, '\\'}, {44, ']'},
              {45, '^'}, {46, '_'}, {47, ' '}, {48, ','}, {49, '.'}, {50, '/'}, {51, ':'},
              {52, '@'}, {53, '!'}, {54, '|'}, {55, -1}}),
    // C: Latin-1 capitals with accents and further signs.
    make_set({{0, 0xC0}, {27, -1}, {28, 28}, {31, -1}, {32, 0xDB}, {37, 0xAA}, {38, 0xAC},
              {39, 0xB1}, {42, 0xB5}, {43, 0xB9}, {45, 0xBC}, {48, 0x80}, {58, -1}, {59, ' '},
              {60, -1}}),
    // D: Latin-1 small letters with accents and further signs.
    make_set({{0, 0xE0}, {27, -1}, {28, 28}, {31, -1}, {32, 0xFB}, {37, 0xA1}, {38, 0xA8},
              {39, 0xAB}, {40, 0xAF}, {42, 0xB4}, {43, 0xB7}, {45, 0xBB}, {46, 0xBF},
              {47, 0x8A}, {58, -1}, {59, ' '}, {60, -1}}),
    // E: control characters and the rest of Latin-1.
    make_set({{0, 0}, {27, -1}, {30, 0x1B}, {31, -1}, {32, 0x1C}, {36, 0x9F}, {37, 0xA0},
              {38, 0xA2}, {44, 0xA9}, {45, 0xAD}, {47, 0xB6}, {48, 0x95}, {58, -1}, {59, ' '},
              {60, -1}}),
};
// clang-format on

constexpr uint8_t not_in_set = 64;

// For each byte its value in each set, or not_in_set, and in how many sets it
// is.
struct code_set_tables {
    std::array<std::array<uint8_t, 256>, set_count> value;
    std::array<uint8_t, 256> set_count_of;
};

// The code sets as carried in the library: each value's byte, and which
// values are functions.
struct packed_code_sets {
    std::array<std::array<uint8_t, 64>, set_count> bytes;
    std::array<uint64_t, set_count> functions;
};
constexpr packed_code_sets packed_sets = [] {
    packed_code_sets packed{};
    for (int set = 0; set < set_count; ++set)
        for (int value = 0; value < 64; ++value) {
            const int byte = set_bytes[set][value];
            if (byte < 0)
                packed.functions[set] |= uint64_t{1} << value;
            else
                packed.bytes[set][value] = static_cast<uint8_t>(byte);
        }
    return packed;
}();

constexpr void fill_code_sets(code_set_tables& tables) {
    for (auto& set : tables.value)
        for (auto& entry : set)
            entry = not_in_set;
    tables.set_count_of = {};
    for (int set = 0; set < set_count; ++set)
        for (int value = 0; value < 64; ++value)
            if (((packed_sets.functions[set] >> value) & 1) == 0) {
                const uint8_t byte = packed_sets.bytes[set][value];
                tables.value[set][byte] = static_cast<uint8_t>(value);
                ++tables.set_count_of[byte];
            }
}

static_assert(
    [] {
        code_set_tables tables{};
        fill_code_sets(tables);
        for (int byte = 0; byte < 256; ++byte)
            if (tables.set_count_of[byte] == 0) return false;
        for (int set = 0; set < set_count; ++set)
            for (int value = 0; value < 64; ++value)
                if (const int byte = set_bytes[set][value];
                    byte >= 0 && tables.value[set][byte] != value &&
                    set_bytes[set][tables.value[set][byte]] != byte)
                    return false;
        return true;
    }(),
    "every byte is in some code set");

// 1.5 KB that the library's text does without.
built_on_first_use<code_set_tables, fill_code_sets> built_code_sets;

const code_set_tables& code_sets() {
    return built_code_sets.get();
}

// Function values.
constexpr uint8_t numeric_shift = 31;
constexpr uint8_t pad = 33;
constexpr uint8_t two_shift_a = 56;
constexpr uint8_t three_shift_a = 57;
constexpr uint8_t latch_a_from_cde = 58;
constexpr uint8_t shift_from_ab = 59; // A: shift B; B: shift A
constexpr uint8_t shift_base = 58;    // + set: shift to C, D or E (twice: lock)
constexpr uint8_t latch_b = 63;       // from A, C, D, E
constexpr uint8_t latch_a_from_b = 63;

constexpr uint32_t numeric_run = 9;
constexpr uint32_t look_ahead_limit = 4;

// -- Module placement ----------------------------------------------------------

// The symbol character placement of ISO/IEC 16023: for each module of the
// 33 x 30 grid, the bit of the codeword stream it shows (1 = the most
// significant bit of codeword 0), or 0 for modules that carry no data.
// clang-format off
constexpr std::array<uint16_t, maxicode_module_count> module_sequence = {
    122, 121, 128, 127, 134, 133, 140, 139, 146, 145, 152, 151, 158, 157, 164, 163, 170, 169, 176, 175, 182, 181, 188, 187, 194, 193, 200, 199, 0, 0,
    124, 123, 130, 129, 136, 135, 142, 141, 148, 147, 154, 153, 160, 159, 166, 165, 172, 171, 178, 177, 184, 183, 190, 189, 196, 195, 202, 201, 817, 0,
    126, 125, 132, 131, 138, 137, 144, 143, 150, 149, 156, 155, 162, 161, 168, 167, 174, 173, 180, 179, 186, 185, 192, 191, 198, 197, 204, 203, 819, 818,
    284, 283, 278, 277, 272, 271, 266, 265, 260, 259, 254, 253, 248, 247, 242, 241, 236, 235, 230, 229, 224, 223, 218, 217, 212, 211, 206, 205, 820, 0,
    286, 285, 280, 279, 274, 273, 268, 267, 262, 261, 256, 255, 250, 249, 244, 243, 238, 237, 232, 231, 226, 225, 220, 219, 214, 213, 208, 207, 822, 821,
    288, 287, 282, 281, 276, 275, 270, 269, 264, 263, 258, 257, 252, 251, 246, 245, 240, 239, 234, 233, 228, 227, 222, 221, 216, 215, 210, 209, 823, 0,
    290, 289, 296, 295, 302, 301, 308, 307, 314, 313, 320, 319, 326, 325, 332, 331, 338, 337, 344, 343, 350, 349, 356, 355, 362, 361, 368, 367, 825, 824,
    292, 291, 298, 297, 304, 303, 310, 309, 316, 315, 322, 321, 328, 327, 334, 333, 340, 339, 346, 345, 352, 351, 358, 357, 364, 363, 370, 369, 826, 0,
    294, 293, 300, 299, 306, 305, 312, 311, 318, 317, 324, 323, 330, 329, 336, 335, 342, 341, 348, 347, 354, 353, 360, 359, 366, 365, 372, 371, 828, 827,
    410, 409, 404, 403, 398, 397, 392, 391, 80, 79, 0, 0, 14, 13, 38, 37, 3, 0, 45, 44, 110, 109, 386, 385, 380, 379, 374, 373, 829, 0,
    412, 411, 406, 405, 400, 399, 394, 393, 82, 81, 41, 0, 16, 15, 40, 39, 4, 0, 0, 46, 112, 111, 388, 387, 382, 381, 376, 375, 831, 830,
    414, 413, 408, 407, 402, 401, 396, 395, 84, 83, 42, 0, 0, 0, 0, 0, 6, 5, 48, 47, 114, 113, 390, 389, 384, 383, 378, 377, 832, 0,
    416, 415, 422, 421, 428, 427, 104, 103, 56, 55, 17, 0, 0, 0, 0, 0, 0, 0, 21, 20, 86, 85, 434, 433, 440, 439, 446, 445, 834, 833,
    418, 417, 424, 423, 430, 429, 106, 105, 58, 57, 0, 0, 0, 0, 0, 0, 0, 0, 23, 22, 88, 87, 436, 435, 442, 441, 448, 447, 835, 0,
    420, 419, 426, 425, 432, 431, 108, 107, 60, 59, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 90, 89, 438, 437, 444, 443, 450, 449, 837, 836,
    482, 481, 476, 475, 470, 469, 49, 0, 31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 54, 53, 464, 463, 458, 457, 452, 451, 838, 0,
    484, 483, 478, 477, 472, 471, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 466, 465, 460, 459, 454, 453, 840, 839,
    486, 485, 480, 479, 474, 473, 52, 51, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 43, 468, 467, 462, 461, 456, 455, 841, 0,
    488, 487, 494, 493, 500, 499, 98, 97, 62, 61, 0, 0, 0, 0, 0, 0, 0, 0, 0, 27, 92, 91, 506, 505, 512, 511, 518, 517, 843, 842,
    490, 489, 496, 495, 502, 501, 100, 99, 64, 63, 0, 0, 0, 0, 0, 0, 0, 0, 29, 28, 94, 93, 508, 507, 514, 513, 520, 519, 844, 0,
    492, 491, 498, 497, 504, 503, 102, 101, 66, 65, 18, 0, 0, 0, 0, 0, 0, 0, 19, 30, 96, 95, 510, 509, 516, 515, 522, 521, 846, 845,
    560, 559, 554, 553, 548, 547, 542, 541, 74, 73, 33, 0, 0, 0, 0, 0, 0, 11, 68, 67, 116, 115, 536, 535, 530, 529, 524, 523, 847, 0,
    562, 561, 556, 555, 550, 549, 544, 543, 76, 75, 0, 0, 8, 7, 36, 35, 12, 0, 70, 69, 118, 117, 538, 537, 532, 531, 526, 525, 849, 848,
    564, 563, 558, 557, 552, 551, 546, 545, 78, 77, 0, 34, 10, 9, 26, 25, 0, 0, 72, 71, 120, 119, 540, 539, 534, 533, 528, 527, 850, 0,
    566, 565, 572, 571, 578, 577, 584, 583, 590, 589, 596, 595, 602, 601, 608, 607, 614, 613, 620, 619, 626, 625, 632, 631, 638, 637, 644, 643, 852, 851,
    568, 567, 574, 573, 580, 579, 586, 585, 592, 591, 598, 597, 604, 603, 610, 609, 616, 615, 622, 621, 628, 627, 634, 633, 640, 639, 646, 645, 853, 0,
    570, 569, 576, 575, 582, 581, 588, 587, 594, 593, 600, 599, 606, 605, 612, 611, 618, 617, 624, 623, 630, 629, 636, 635, 642, 641, 648, 647, 855, 854,
    728, 727, 722, 721, 716, 715, 710, 709, 704, 703, 698, 697, 692, 691, 686, 685, 680, 679, 674, 673, 668, 667, 662, 661, 656, 655, 650, 649, 856, 0,
    730, 729, 724, 723, 718, 717, 712, 711, 706, 705, 700, 699, 694, 693, 688, 687, 682, 681, 676, 675, 670, 669, 664, 663, 658, 657, 652, 651, 858, 857,
    732, 731, 726, 725, 720, 719, 714, 713, 708, 707, 702, 701, 696, 695, 690, 689, 684, 683, 678, 677, 672, 671, 666, 665, 660, 659, 654, 653, 859, 0,
    734, 733, 740, 739, 746, 745, 752, 751, 758, 757, 764, 763, 770, 769, 776, 775, 782, 781, 788, 787, 794, 793, 800, 799, 806, 805, 812, 811, 861, 860,
    736, 735, 742, 741, 748, 747, 754, 753, 760, 759, 766, 765, 772, 771, 778, 777, 784, 783, 790, 789, 796, 795, 802, 801, 808, 807, 814, 813, 862, 0,
    738, 737, 744, 743, 750, 749, 756, 755, 762, 761, 768, 767, 774, 773, 780, 779, 786, 785, 792, 791, 798, 797, 804, 803, 810, 809, 816, 815, 864, 863,
};
// clang-format on

constexpr uint32_t bit_count = maxicode_codeword_count * 6;

// For each bit of the codeword stream, the module the table gives it.
constexpr auto bit_modules = [] {
    std::array<uint16_t, bit_count> table{};
    for (uint32_t module = 0; module < maxicode_module_count; ++module)
        if (module_sequence[module] != 0)
            table[module_sequence[module] - 1] = static_cast<uint16_t>(module);
    return table;
}();

// The library carries the table as its rule, 1.6 KB less: the primary
// message's 120 bits lie in the central 15 x 16 modules (rows 9 to 23,
// columns 6 to 21) where the table puts them, a byte each; the secondary
// message fills bands of three rows, two columns at a time (the right one
// first in each row), left to right in even bands and right to left in odd
// ones, passing over the centre; its last 48 bits go down the two
// right-hand columns.
constexpr uint32_t primary_bit_count = maxicode_primary_count * 6;
constexpr uint32_t centre_top = 9, centre_rows = 15, centre_left = 6, centre_columns = 16;
constexpr uint32_t band_count = 11, band_rows = 3, band_pairs = 14;
constexpr uint32_t right_columns = 28;

// Each primary bit's module, counted row by row in the centre.
constexpr auto primary_modules = [] {
    std::array<uint8_t, primary_bit_count> table{};
    for (uint32_t r = 0; r < centre_rows; ++r)
        for (uint32_t c = 0; c < centre_columns; ++c) {
            const uint32_t bit =
                module_sequence[(centre_top + r) * maxicode_columns + centre_left + c];
            if (bit != 0 && bit <= primary_bit_count)
                table[bit - 1] = static_cast<uint8_t>(r * centre_columns + c);
        }
    return table;
}();

// Whether columns 2 pair and 2 pair + 1 of a band belong to the centre:
// columns 6 to 21 in bands 4 to 6, columns 8 to 21 in bands 3 and 7.
constexpr bool in_centre(uint32_t band, uint32_t pair) {
    if (band < 3 || band > 7) return false;
    const uint32_t first_pair = band == 3 || band == 7 ? 4 : 3;
    return pair >= first_pair && pair <= 10;
}

// Calls place(bit, module) for every bit of the codeword stream.
template <typename place_function> constexpr void place_bits(place_function place) {
    for (uint32_t bit = 0; bit < primary_bit_count; ++bit) {
        const uint32_t at = primary_modules[bit];
        place(bit, (centre_top + at / centre_columns) * maxicode_columns + centre_left +
                       at % centre_columns);
    }
    uint32_t bit = primary_bit_count;
    for (uint32_t band = 0; band < band_count; ++band)
        for (uint32_t step = 0; step < band_pairs; ++step) {
            const uint32_t pair = band % 2 == 0 ? step : band_pairs - 1 - step;
            if (in_centre(band, pair)) continue;
            for (uint32_t row = band * band_rows; row < (band + 1) * band_rows; ++row) {
                place(bit++, row * maxicode_columns + 2 * pair + 1);
                place(bit++, row * maxicode_columns + 2 * pair);
            }
        }
    for (uint32_t row = 1; row < maxicode_rows; ++row) {
        if (row % 2 == 0) place(bit++, row * maxicode_columns + right_columns + 1);
        place(bit++, row * maxicode_columns + right_columns);
    }
}

static_assert(
    [] {
        std::array<uint16_t, bit_count> table{};
        uint32_t placed = 0;
        place_bits([&](uint32_t bit, uint32_t module) {
            table[bit] = static_cast<uint16_t>(module);
            ++placed;
        });
        return placed == bit_count && table == bit_modules;
    }(),
    "the placement rule gives the table's modules");

struct grid_position {
    uint8_t row;
    uint8_t column;
};
// The orientation modules, always dark.
// clang-format off
constexpr std::array<grid_position, 13> orientation_modules = {{
    {0, 28}, {0, 29}, {9, 10}, {9, 11}, {10, 11}, {15, 7}, {16, 8},
    {16, 20}, {17, 20}, {22, 10}, {22, 17}, {23, 10}, {23, 17},
}};
// clang-format on

// -- Fields ---------------------------------------------------------------------

constexpr uint32_t field_count = 7;
constexpr uint32_t max_set_size = 8;
constexpr uint32_t max_code = 999;
constexpr uint32_t postal_digits = 9;
constexpr uint32_t short_postal_digits = 5;
constexpr uint32_t postal_characters = 6;
// Numbers are kept up to this; larger ones are only "too large".
constexpr uint32_t number_ceiling = 1000000;

struct number_field {
    bool valid = true;    // digits and spaces only
    uint32_t value = 0;   // saturates at number_ceiling
    uint32_t digits = 0;  // how many digits
    uint32_t leading = 0; // the value of the first nine digits
};

number_field read_number(std::span<const uint8_t> text) {
    number_field number;
    for (const uint8_t byte : text) {
        if (byte == ' ') continue;
        if (byte < '0' || byte > '9') {
            number.valid = false;
            return number;
        }
        const uint32_t digit = byte - '0';
        number.value = std::min(number.value * 10 + digit, number_ceiling);
        if (number.digits < postal_digits) number.leading = number.leading * 10 + digit;
        ++number.digits;
    }
    return number;
}

// -- Secondary message -----------------------------------------------------------

struct message_writer {
    std::span<uint8_t> out;
    uint32_t length = 0;

    // Writes past the buffer are counted, not stored.
    void put(uint8_t value) {
        if (length < out.size()) out[length] = value;
        ++length;
    }
};

bool digit_run(std::span<const uint8_t> text) {
    for (const uint8_t byte : text)
        if (byte < '0' || byte > '9') return false;
    return true;
}

uint8_t value_in(uint32_t set, uint8_t byte) {
    return code_sets().value[set][byte];
}
bool in_set(uint32_t set, uint8_t byte) {
    return value_in(set, byte) != not_in_set;
}

// How many of the bytes from `at` on set `set` would carry, at most 4: a
// byte found in only one set counts at once, bytes found in several sets are
// held and count with the next byte that counts. The walk ends at the first
// byte `set` cannot encode; the held bytes count then only if that byte is not
// in the current set either (or the data ends there).
uint32_t look_ahead(std::span<const uint8_t> data, uint32_t at, uint32_t set, uint32_t current) {
    uint32_t count = 0;
    uint32_t held = 0;
    for (uint32_t i = at; i < data.size() && count < look_ahead_limit; ++i) {
        const uint8_t byte = data[i];
        if (!in_set(set, byte)) {
            if (in_set(current, byte)) held = 0;
            return std::min(count + held, look_ahead_limit);
        }
        if (code_sets().set_count_of[byte] >= 2) {
            ++held;
        } else {
            count += 1 + held;
            held = 0;
        }
    }
    return std::min(count + held, look_ahead_limit);
}

struct candidate_set {
    uint32_t set;
    uint32_t look_ahead;
};

// The set holding data[at] whose look-ahead is largest; on a tie the later
// set wins.
candidate_set choose_set(std::span<const uint8_t> data, uint32_t at, uint32_t current) {
    candidate_set best{set_a, 0};
    for (uint32_t set = set_a; set < set_count; ++set) {
        if (!in_set(set, data[at])) continue;
        const uint32_t value = look_ahead(data, at, set, current);
        if (value >= best.look_ahead) best = {set, value};
    }
    return best;
}

// The message's codewords, unpadded; answers the walk's final code set.
uint32_t write_message(std::span<const uint8_t> data, message_writer& out, uint32_t capacity) {
    uint32_t set = set_a;
    uint32_t at = 0;
    const uint32_t size = static_cast<uint32_t>(data.size());
    while (at < size && out.length <= capacity) {
        if (size - at >= numeric_run && digit_run(data.subspan(at, numeric_run))) {
            uint32_t value = 0;
            for (uint32_t i = 0; i < numeric_run; ++i)
                value = value * 10 + (data[at + i] - '0');
            out.put(numeric_shift);
            for (int shift = 24; shift >= 0; shift -= 6)
                out.put(static_cast<uint8_t>((value >> shift) & 63));
            at += numeric_run;
            continue;
        }
        const uint8_t byte = data[at];
        if (in_set(set, byte)) {
            out.put(value_in(set, byte));
            ++at;
            continue;
        }
        // Shift (one byte in the other set), or lock or latch (stay there).
        const auto shift_to = [&](uint32_t target) {
            out.put(static_cast<uint8_t>(shift_base + target));
            out.put(value_in(target, byte));
            ++at;
        };
        const auto lock = [&](uint32_t target) {
            out.put(static_cast<uint8_t>(shift_base + target));
            out.put(static_cast<uint8_t>(shift_base + target));
            set = target;
        };
        if (set == set_a) {
            const uint32_t b_ahead = look_ahead(data, at, set_b, set);
            if (b_ahead > 1) {
                out.put(latch_b);
                set = set_b;
            } else if (b_ahead == 1) {
                out.put(shift_from_ab);
                out.put(value_in(set_b, byte));
                ++at;
            } else {
                const candidate_set next = choose_set(data, at, set);
                next.look_ahead < look_ahead_limit ? shift_to(next.set) : lock(next.set);
            }
        } else if (set == set_b) {
            const uint32_t a_ahead = look_ahead(data, at, set_a, set);
            if (a_ahead > 3) {
                out.put(latch_a_from_b);
                set = set_a;
            } else if (a_ahead >= 2) {
                // The look-ahead walked only bytes of set A.
                out.put(a_ahead == 2 ? two_shift_a : three_shift_a);
                for (uint32_t i = 0; i < a_ahead; ++i)
                    out.put(value_in(set_a, data[at + i]));
                at += a_ahead;
            } else if (a_ahead == 1) {
                out.put(shift_from_ab);
                out.put(value_in(set_a, byte));
                ++at;
            } else {
                const candidate_set next = choose_set(data, at, set);
                next.look_ahead < look_ahead_limit ? shift_to(next.set) : lock(next.set);
            }
        } else {
            const candidate_set next = choose_set(data, at, set);
            if (next.set == set_a) {
                out.put(latch_a_from_cde);
                set = set_a;
            } else if (next.set == set_b) {
                out.put(latch_b);
                set = set_b;
            } else {
                next.look_ahead < 2 ? shift_to(next.set) : lock(next.set);
            }
        }
    }
    return set;
}

// -- Primary message --------------------------------------------------------------

// The 60-bit field of modes 2 and 3, filled least significant bit first
// and cut into ten codewords (codeword 0 the least significant). Kept in
// 32-bit pieces: no 64-bit arithmetic on the 32-bit controllers.
struct primary_bits {
    std::span<uint8_t, maxicode_primary_data> out;
    uint32_t position = 0;

    void put(uint32_t value, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i, ++position)
            if ((value >> i) & 1) out[position / 6] |= static_cast<uint8_t>(1u << (position % 6));
    }
};

// -- Error correction --------------------------------------------------------------

constexpr uint16_t field_polynomial = 67;
constexpr int16_t first_root = 1;
constexpr uint32_t primary_check = 10;

error_code add_checks(binary_field& field, std::span<const uint8_t> data, uint32_t check_count,
                      std::span<uint8_t> checks_out) {
    if (const error_code error =
            rs_prepare(field, field_polynomial, first_root, static_cast<int16_t>(check_count));
        error != error_none)
        return error;
    const std::span<const int16_t> checks = rs_encode(field, check_count, data);
    if (checks.size() != check_count) return error_reed_solomon;
    for (uint32_t i = 0; i < check_count; ++i)
        checks_out[i] = static_cast<uint8_t>(checks[check_count - 1 - i]);
    return error_none;
}

} // namespace

error_code encode_maxicode(std::span<const uint8_t> data, const maxicode_options& options,
                           maxicode_workspace& workspace, binary_field& field) {
    // Fields 0..5 end at the first six commas; field 6 is the rest.
    std::array<std::span<const uint8_t>, field_count> fields;
    uint32_t start = 0;
    for (uint32_t i = 0; i + 1 < field_count; ++i) {
        uint32_t end = start;
        while (end < data.size() && data[end] != ',')
            ++end;
        if (end == data.size()) return error_short_primary_message;
        fields[i] = data.subspan(start, end - start);
        start = end + 1;
    }
    fields[field_count - 1] = data.subspan(start);

    number_field position = read_number(fields[0]);
    number_field total = read_number(fields[1]);
    const number_field mode_field = read_number(fields[2]);
    if (!position.valid || !total.valid || !mode_field.valid) return error_primary_message;
    if (options.from_host_language && position.value == 0 && total.value == 0)
        position.value = total.value = 1;
    if (position.value == 0 || total.value == 0) return error_primary_message;
    if (position.value > max_set_size || total.value > max_set_size || position.value > total.value)
        return error_structured_append_number;
    const uint32_t mode = mode_field.value;
    if (mode < 2 || mode > 6) return error_unknown_mode;

    // The primary message's data codewords go to codewords[0..9].
    const std::span<uint8_t, maxicode_primary_data> primary(workspace.codewords.data(),
                                                            maxicode_primary_data);
    const bool structured = mode <= 3;
    if (structured) {
        const number_field country = read_number(fields[4]);
        const number_field service = read_number(fields[5]);
        if (!country.valid || !service.valid) return error_primary_message;
        if (country.value > max_code || service.value > max_code) return error_primary_message;
        // Mode 4 bits, postal code 36 bits, country 10 bits, service class 10 bits.
        std::fill(primary.begin(), primary.end(), 0);
        primary_bits bits{primary};
        bits.put(mode, 4);
        if (mode == 2) {
            const number_field code = read_number(fields[3]);
            if (!code.valid) return error_primary_message;
            // Digits beyond the ninth are not used.
            const uint32_t digits = std::min(code.digits, postal_digits);
            if (digits != short_postal_digits && digits != postal_digits) return error_postal_code;
            // The number in 30 bits, then its digit count in 6.
            bits.put(code.leading, 30);
            bits.put(digits, 6);
        } else {
            // Six Code Set A values, space-padded, the first most significant.
            if (fields[3].size() > postal_characters) return error_postal_code;
            for (uint32_t i = postal_characters; i-- > 0;) {
                const uint8_t byte = i < fields[3].size() ? fields[3][i] : ' ';
                if (!in_set(set_a, byte)) return error_postal_code;
                bits.put(value_in(set_a, byte), 6);
            }
        }
        bits.put(country.value, 10);
        bits.put(service.value, 10);
    }

    // Secondary message (in modes 4 to 6 its first 9 codewords go into the
    // primary message).
    constexpr uint32_t structured_capacity = 84;
    constexpr uint32_t enhanced_capacity = 77;
    const uint32_t capacity = structured
                                  ? structured_capacity
                                  : (mode == 5 ? enhanced_capacity : maxicode_message_capacity);
    message_writer message{workspace.message};
    if (total.value != 1) {
        message.put(pad);
        message.put(static_cast<uint8_t>((position.value - 1) * max_set_size + total.value - 1));
    }
    const uint32_t final_set = write_message(fields[6], message, capacity);
    if (message.length > capacity) return error_target_too_long_matrix;
    // From C, D or E, return to B so that the pads read as pads.
    if (final_set >= set_c && message.length < capacity) message.put(latch_b);
    while (message.length < capacity)
        message.put(pad);

    constexpr uint32_t primary_message_share = 9;
    std::span<const uint8_t> secondary(workspace.message.data(), capacity);
    if (!structured) {
        primary[0] = static_cast<uint8_t>(mode);
        std::copy_n(workspace.message.begin(), primary_message_share, primary.begin() + 1);
        secondary = secondary.subspan(primary_message_share);
    }

    // Error correction: the primary message, then each half of the secondary
    // data (even and odd positions), interleaved back.
    const std::span<uint8_t> codewords(workspace.codewords);
    if (const error_code error = add_checks(
            field, primary, primary_check, codewords.subspan(maxicode_primary_data, primary_check));
        error != error_none)
        return error;
    constexpr uint32_t standard_check = 20;
    constexpr uint32_t enhanced_check = 28;
    const uint32_t check_count = mode == 5 ? enhanced_check : standard_check;
    const uint32_t half_size = static_cast<uint32_t>(secondary.size()) / 2;
    const std::span<uint8_t> half(workspace.half.data(), half_size);
    // Each half's data and checks, before interleaving: 62 codewords at most.
    std::array<uint8_t, 62> block;
    for (uint32_t parity = 0; parity < 2; ++parity) {
        for (uint32_t i = 0; i < half_size; ++i)
            half[i] = secondary[2 * i + parity];
        std::copy(half.begin(), half.end(), block.begin());
        if (const error_code error = add_checks(field, half, check_count,
                                                std::span(block).subspan(half_size, check_count));
            error != error_none)
            return error;
        for (uint32_t i = 0; i < half_size + check_count; ++i)
            codewords[maxicode_primary_count + 2 * i + parity] = block[i];
    }

    // Placement: each codeword's six bits, most significant first.
    std::fill(workspace.modules.begin(), workspace.modules.end(), 0);
    place_bits([&](uint32_t bit, uint32_t module) {
        workspace.modules[module] = static_cast<uint8_t>((codewords[bit / 6] >> (5 - bit % 6)) & 1);
    });
    for (const grid_position module : orientation_modules)
        workspace.modules[module.row * maxicode_columns + module.column] = 1;
    return error_none;
}

} // namespace bcfilt
