// The host language's filled rings (RING), as the simulated printer draws
// them: the MaxiCode bullseye is three of them.
#pragma once

#include "sim/render/geometry.h"
#include "sim/render/page_sink.h"

namespace bcfilt_sim::render_detail {

// A black ring centred on `centre`: the device pixels whose centres lie
// within `outer` / 2 and beyond `inner` / 2 of it (diameters; inner 0 or
// less: a filled disc).
void draw_ring(page_sink& page, position centre, fine outer, fine inner);

} // namespace bcfilt_sim::render_detail
