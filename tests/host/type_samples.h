// One typical request per symbology identifier: the barcode font selection
// and data a job would send, at the type's defaults. The stack measurement
// and the output-size table both use them.
#pragma once

#include <array>
#include <string>

namespace type_samples {

struct type_sample {
    int identifier;
    const char* name;
    std::string data; // as sent after ESC(s<identifier>T
};

// The data shared by the two-dimensional types: a web address with an item
// number, as a label would carry it.
inline const std::string matrix_data = "https://example.com/item/0123456789";

// Long data for the largest symbols, the same bytes on every run.
inline std::string counted(const std::string& data) {
    return "\x1b&p" + std::to_string(data.size()) + "X" + data;
}
inline std::string digits(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('0' + (i * 7) % 10);
    return s;
}
inline std::string capitals(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('A' + (i * 11) % 26);
    return s;
}
inline std::string binary(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>(i * 97 + 13);
    return s;
}

inline const std::array<type_sample, 63>& all() {
    static const std::array<type_sample, 63> samples = {{
        // Code 128 symbol values for "ABC": START B, A, B, C, check, STOP.
        {9002, "Code 128, symbol values (byte - 32)",
         "\x88"
         "ABC!\x8a"},
        {9012, "Code 39, compatibility widths", "*ABC123*"},
        {10000, "Code 39, compatibility, wide", "*ABC123*"},
        {10003, "Code 39, compatibility, '@' and ','", "ABC123"},
        {10008, "Code 39, widths from V", "*ABC123*"},
        {11000, "Code 128, symbol values (byte - 33)",
         "\x89"
         "BCD\"\x8b"},
        // Each byte b stands for the digits of b - 40: 0010205099.
        {13000, "ITF, one byte per digit pair", "(2<Z\x8b"},
        {13001, "ITF, digit pairs, text in the middle", "(2<Z\x8b"},
        {24600, "UPC-A", "03600029145"},
        {24601, "UPC-A + 2", "0360002914512"},
        {24602, "UPC-A + 5", "0360002914512345"},
        {24610, "UPC-E", "123456"},
        {24611, "UPC-E, 8 digits", "01234565"},
        {24620, "EAN-8", "9638507"},
        {24621, "EAN-8 + 2", "963850712"},
        {24622, "EAN-8 + 5", "963850712345"},
        {24630, "EAN-13", "400638133393"},
        {24631, "EAN-13 + 2", "40063813339312"},
        {24632, "EAN-13 + 5", "40063813339312345"},
        {24634, "EAN-13 with module value", "400638133393"},
        {24640, "Interleaved 2 of 5", "123456"},
        {24641, "ITF with check digit", "12345"},
        {24642, "ITF, 13 digits", "1234567890123"},
        {24643, "ITF, 11 digits", "12345678901"},
        {24650, "Industrial 2 of 5", "123456"},
        {24651, "Industrial 2 of 5 with check", "123456"},
        {24660, "Matrix 2 of 5", "123456"},
        {24661, "Matrix 2 of 5 with check", "123456"},
        {24670, "Code 39, outer spaces kept", "ABC123"},
        {24671, "Code 39, outer spaces kept, mod 43", "ABC123"},
        {24672, "Code 39", "ABC123"},
        {24673, "Code 39, mod 43", "ABC123"},
        {24680, "Code 39 full ASCII", "Abc123"},
        {24681, "Code 39 full ASCII, mod 43", "Abc123"},
        {24690, "Code 93", "ABC123"},
        {24691, "Code 93 full ASCII", "Abc123"},
        {24700, "Code 128, automatic sets", "Abc123"},
        {24701, "Code 128, set A preferred", "ABC123"},
        {24702, "Code 128, set B preferred", "Abc123"},
        {24703, "Code 128, set C", "123456"},
        {24704, "Code 128, set C (second identifier)", "123456"},
        {24710, "GS1-128 with check digit", "0037612345000001234"},
        {24720, "GS1-128", "0112345678901231"},
        {24750, "Codabar", "A123456B"},
        {24751, "Codabar with check", "A123456B"},
        {24760, "MSI, one check digit", "1234567"},
        {24761, "MSI, two check digits", "1234567"},
        {24762, "Code 11, one check digit", "1234567"},
        {24763, "Code 11, two check digits", "1234567"},
        {24770, "POSTNET 5", "12345"},
        {24771, "POSTNET 9", "123456789"},
        {24772, "POSTNET 11", "12345678901"},
        {24780, "RM4SCC, six digits", "123456"},
        {24785, "Australia Post standard", "39987520"},
        {24786, "Australia Post customer 2", "39987520,AB1"},
        {24787, "Australia Post customer 3", "39987520,AB1234"},
        {24788, "Australia Post reply paid", "12345678"},
        {24790, "Intelligent Mail", "0123456709498765432101234567891"},
        {24800, "MaxiCode", "1,1,2,123456789,840,1,HELLO"},
        {24820, "Data Matrix ECC 200", matrix_data},
        {24850, "PDF417", matrix_data},
        {24860, "QR Code (at most 1,167 bytes)", matrix_data},
        {24861, "QR Code", matrix_data},
    }};
    return samples;
}

// The request of `sample` as a job sends it: the font selection, the data,
// and the selection of a text font (typeface 3), whose ESC ends the data.
inline const std::string text_font = "\x1b(s3T";
inline std::string request(const type_sample& sample) {
    return "\x1b(s" + std::to_string(sample.identifier) + "T" + sample.data;
}

} // namespace type_samples
