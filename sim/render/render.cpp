#include "sim/render/render.h"

#include "sim/render/host_language.h"
#include "sim/render/pcl_interpreter.h"
#include "sim/render/printer_state.h"

#include <stdexcept>

namespace bcfilt_sim {

std::vector<std::string_view> paper_names() {
    std::vector<std::string_view> names;
    for (const render_detail::paper_size& paper : render_detail::papers)
        names.push_back(paper.name);
    return names;
}

render_result render_stream(std::span<const uint8_t> stream, const render_options& options,
                            const page_consumer& on_page) {
    if (options.dpi < 72 || options.dpi > 1200)
        throw std::invalid_argument("the resolution must be 72 to 1200 dpi, not " +
                                    std::to_string(options.dpi));
    if (!render_detail::paper_by_name(options.paper))
        throw std::invalid_argument("no paper is called '" + options.paper + "'");
    render_result result;
    render_detail::printer_state state(options, result, on_page);
    render_detail::pcl_interpreter pcl(state);
    render_detail::host_interpreter host(state, pcl, options.host_unit);
    render_detail::byte_reader in{stream};
    while (!in.at_end())
        if (pcl.run(in, host.introducer_middle())) host.run(in);
    state.page.eject_if_marked();
    return result;
}

render_result render_stream(std::span<const uint8_t> stream, const render_options& options) {
    std::vector<page_image> pages;
    render_result result = render_stream(stream, options, [&pages](rendered_page&& page) {
        pages.push_back(std::move(page.image));
    });
    result.pages = std::move(pages);
    return result;
}

} // namespace bcfilt_sim
