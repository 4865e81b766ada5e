#include "symbols/messages.h"

#include "host/output.h"
#include "host/pump.h"
#include "request/print_context.h"
#include "request/request.h"
#include "symbols/symbols_texts.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace bcfilt {
namespace {

struct message_entry {
    int32_t code;
    std::string_view text;
};

// Read only while compiling: the library keeps the texts in one pool.
constexpr message_entry message_list[] = {
    {-5, "Module too big"},  {-4, "Target too long"},  {-3, "Wrong data size"},
    {3, "Invalid par. P"},   {4, "Invalid par. H"},    {5, "Invalid par. V"},
    {6, "Invalid par. B"},   {7, "Invalid par. S"},    {10, "Unknown mask"},
    {11, "Wrong Ident."},    {12, "Wrong Rout. Cd."},  {13, "Data too long"},
    {14, "Data too short"},  {16, "Number not odd"},   {17, "Number not even"},
    {18, "Comma expected"},  {19, "Wrong DPID"},       {20, "Wrong space"},
    {21, "No N encoding"},   {22, "Encoding choice"},  {23, "Target too long"},
    {24, "Wrong data"},      {25, "Unknown Kanji"},    {26, "No Start Letter"},
    {27, "No Stop Letter"},  {28, "RS error"},         {29, "Wrong ratio"},
    {30, "Row/Col. Range"},  {31, "Prim. Msg. Err."},  {32, "Short Prim. Msg."},
    {33, "Long Prim. Msg."}, {34, "Long Sec. Msg."},   {35, "Postal Code"},
    {36, "Unknown mode"},    {37, "Struct. App. No."}, {38, "Struct. App. Err."},
    {39, "Wrong file ID"},   {40, "Not supported"},    {41, "Num. not existent"},
    {42, "Too many char."},  {43, "Wrong size"},       {44, "Wrong check dig."},
    {45, "Output full"},     {46, "Invalid par. X"},   {47, "Invalid par. E"},
};
constexpr size_t message_count = std::size(message_list);

// The texts one after another, and where each begins: no pointer per text
// (each would cost the loader a relocation).
constexpr size_t message_pool_size = [] {
    size_t size = 0;
    for (const message_entry& entry : message_list)
        size += entry.text.size();
    return size;
}();
struct message_index {
    std::array<int8_t, message_count> codes{};
    std::array<uint16_t, message_count + 1> starts{};
    std::array<char, message_pool_size> pool{};
};
constexpr message_index messages = [] {
    message_index index;
    size_t at = 0;
    for (size_t k = 0; k < message_count; ++k) {
        index.codes[k] = static_cast<int8_t>(message_list[k].code);
        index.starts[k] = static_cast<uint16_t>(at);
        for (const char c : message_list[k].text)
            index.pool[at++] = c;
    }
    index.starts[message_count] = static_cast<uint16_t>(at);
    return index;
}();
static_assert(message_pool_size <= UINT16_MAX);
static_assert(std::all_of(std::begin(message_list), std::end(message_list),
                          [](const message_entry& e) {
                              return e.code >= INT8_MIN && e.code <= INT8_MAX;
                          }));

// "Wrong char: " and the byte's value right-aligned in three places.
char wrong_char_message[16] = "Wrong char:    ";

// The last GS1 fault's message.
std::array<char, gs1_message_capacity> gs1_message{};
size_t gs1_message_length = 0;

// Room for a note, which every other symbol and note leaves free.
constexpr uint32_t note_room = 256;

// The note that counts the refused symbols whose own note did not fit: in
// the output of one filter call, its count rewritten in place.
constexpr std::string_view unprinted_label = "Output full:";
constexpr uint32_t count_places = 7;
struct unprinted_note {
    uint32_t generation = 0; // of the output it stands in
    uint32_t count_at = 0;   // where its count is written
    uint32_t count = 0;      // 0: none in this call's output
};
unprinted_note unprinted;

// Writes `count` right-aligned in count_places characters at `at`.
void write_count(uint8_t* at, uint32_t count) {
    for (uint32_t i = count_places; i-- > 0;) {
        at[i] = count != 0 || i == count_places - 1 ? static_cast<uint8_t>('0' + count % 10) : ' ';
        count /= 10;
    }
}

// The note at the refused symbol's place, leaving `reserve` more free;
// answers whether it fitted, and where its message begins.
bool write_note(const symbol_request& request, std::string_view message, uint32_t reserve,
                uint8_t** message_at = nullptr) {
    const output_mark mark = begin_bounded_output(pass_through_reserve() + reserve);
    // A request made inside the host language finds the host there already.
    const bool in_command_language = request.in_command();
    if (!in_command_language) write_bytes(request.printing->introducer);
    write_text(message_text::open);
    if (!request.from_escape()) write_text(message_text::raise);
    write_text(message_text::before_message);
    if (message_at != nullptr) *message_at = output.cursor;
    write_text(message);
    write_text(message_text::after_message);
    // The note's distance from the cursor: written "4.27", "6.0", "3.0" ...
    const uint32_t offset = request.row != nullptr ? request.row->note_offset : default_note_offset;
    write_unsigned(offset / 100, 0);
    write_byte('.');
    write_unsigned(offset % 100, 0);
    write_text(message_text::end_note);
    // The cursor goes back where the symbol would have left it.
    if (!request.from_escape()) write_text(message_text::lower);
    write_text(message_text::close);
    if (!in_command_language) write_text(message_text::leave);
    return end_bounded_output(mark);
}

} // namespace

void record_gs1_fault(const gs1_fault& fault) {
    gs1_message_length = write_gs1_message(fault, gs1_message);
}

std::string_view error_message(int32_t code) {
    if (code == error_gs1_data) return {gs1_message.data(), gs1_message_length};
    if (code == error_wrong_char) {
        uint32_t value = recorded_wrong_char();
        for (int i = 14; i >= 12; --i) {
            wrong_char_message[i] =
                value != 0 || i == 14 ? static_cast<char>('0' + value % 10) : ' ';
            value /= 10;
        }
        return {wrong_char_message, 15};
    }
    for (size_t k = 0; k < message_count; ++k)
        if (messages.codes[k] == code)
            return {messages.pool.data() + messages.starts[k],
                    static_cast<size_t>(messages.starts[k + 1] - messages.starts[k])};
    return "Internal error";
}

void report_error(const symbol_request& request, int32_t code) {
    if (code == error_none) return;
    if (write_note(request, error_message(code), note_room)) return;
    // No room for its own note: counted in this call's count note.
    if (unprinted.count != 0 && unprinted.generation == output.generation) {
        write_count(output.begin + unprinted.count_at, ++unprinted.count);
        return;
    }
    char text[unprinted_label.size() + 1 + count_places];
    std::copy(unprinted_label.begin(), unprinted_label.end(), text);
    text[unprinted_label.size()] = ' ';
    write_count(reinterpret_cast<uint8_t*>(text) + unprinted_label.size() + 1, 1);
    uint8_t* message_at = nullptr;
    if (!write_note(request, {text, sizeof text}, 0, &message_at)) return; // (cannot happen)
    unprinted.generation = output.generation;
    unprinted.count_at = static_cast<uint32_t>(message_at - output.begin) +
                         static_cast<uint32_t>(unprinted_label.size()) + 1;
    unprinted.count = 1;
}

uint32_t symbol_reserve() {
    return pass_through_reserve() + note_room;
}

void unprinted_notes_startup() {
    unprinted = {};
}

} // namespace bcfilt
