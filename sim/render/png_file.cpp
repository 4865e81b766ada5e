#include "sim/render/render.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace bcfilt_sim {

namespace {

// libpng reports errors by longjmp: nothing with a destructor may live in
// this function.
const char* write_rows(std::FILE* file, const page_image& page) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "libpng failed";
    }
    png_init_io(png, file);
    // Pages are mostly white: the fastest compression is nearly as small.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(page.width),
                 static_cast<png_uint_32>(page.height), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const auto per_metre = static_cast<png_uint_32>(page.dpi / 0.0254 + 0.5);
    png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int row = 0; row < page.height; ++row)
        png_write_row(png, page.gray.data() +
                               static_cast<size_t>(row) * static_cast<size_t>(page.width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return nullptr;
}

} // namespace

std::vector<uint8_t> encode_png(const page_image& page) {
    if (page.width <= 0 || page.height <= 0 || page.dpi <= 0 ||
        page.gray.size() != static_cast<size_t>(page.width) * static_cast<size_t>(page.height))
        throw std::runtime_error("not a complete page image");
    char* data = nullptr;
    size_t size = 0;
    std::FILE* memory = open_memstream(&data, &size);
    if (!memory) throw std::runtime_error("out of memory");
    const char* error = write_rows(memory, page);
    if (std::fclose(memory) != 0 && !error) error = "out of memory";
    std::vector<uint8_t> png;
    if (!error) png.assign(data, data + size);
    std::free(data);
    if (error) throw std::runtime_error(error);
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
