#include "postal/postal_symbols.h"

#include "postal/auspost.h"
#include "postal/intelligent_mail.h"
#include "postal/postal_drawing.h"
#include "postal/rm4scc.h"

#include <array>

namespace bcfilt {

namespace {

// Australia Post bars: 0.5 mm wide at 25.4 bars per inch, 5.1 mm full height.
constexpr postal_geometry australia_post_geometry = {
    12, 24, {{{120, 120}, {78, 120}, {78, 78}, {36, 78}}}, 0};
constexpr postal_geometry intelligent_mail_geometry = {imail_bar_width, imail_bar_pitch,
                                                       imail_bar_shapes, 0};
// The six-digit code ends at the cursor: its first bar stands 737 dots left.
constexpr postal_geometry rm4scc_geometry = {rm4scc_bar_width, rm4scc_bar_pitch, rm4scc_bar_shapes,
                                             rm4scc_first_move};

error_code refused(const postal_status& status) {
    if (status.error == error_wrong_char) record_wrong_char(status.byte);
    return status.error;
}

} // namespace

error_code encode_australia_post(const symbol_request& request, symbol_work& work) {
    std::array<bar_state, auspost_max_bars> bars{};
    uint32_t count = 0;
    const auto format = static_cast<auspost_format>(request.row->variant);
    const auto table = static_cast<uint32_t>(work.params[param_p].values[0]);
    const postal_status status = auspost_symbol(format, work.data, table, bars, count);
    if (status.error != error_none) return refused(status);
    draw_postal_bars(request, std::span<const bar_state>(bars).first(count),
                     australia_post_geometry, {});
    return error_none;
}

error_code encode_rm4scc(const symbol_request& request, symbol_work& work) {
    std::array<bar_state, rm4scc6_bar_count> bars{};
    const postal_status status = rm4scc6_encode(work.data, bars);
    if (status.error != error_none) return refused(status);
    draw_postal_bars(request, bars, rm4scc_geometry, {});
    return error_none;
}

error_code encode_intelligent_mail(const symbol_request& request, symbol_work& work) {
    std::array<bar_state, imail_bar_count> bars{};
    const postal_status status = imail_encode(work.data, bars);
    if (status.error != error_none) return refused(status);
    const imail_text text = imail_human_text(work.data);
    postal_text_line line;
    if (work.resolved.text_position == 4) line = {text.view(), imail_text_offset_below};
    if (work.resolved.text_position == 5) line = {text.view(), imail_text_offset_above};
    draw_postal_bars(request, bars, intelligent_mail_geometry, line);
    return error_none;
}

} // namespace bcfilt
