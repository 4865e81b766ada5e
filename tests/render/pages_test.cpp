// Page breaks, page size and PNG files.
#include "render_test_support.h"

#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

using namespace render_test;

namespace {

const std::string e = esc;
const std::string small_box = e + "*c30a30b0P";

TEST(pages, letter_size_at_each_resolution) {
    for (const auto& [dpi, width, height] :
         {std::tuple{600, 5100, 6600}, std::tuple{300, 2550, 3300}, std::tuple{72, 612, 792}}) {
        const auto result = render(small_box, dpi);
        ASSERT_EQ(result.pages.size(), 1u);
        EXPECT_EQ(result.pages[0].width, width);
        EXPECT_EQ(result.pages[0].height, height);
        EXPECT_EQ(result.pages[0].dpi, dpi);
        EXPECT_EQ(result.pages[0].gray.size(), size_t(width) * height);
    }
}

TEST(pages, ejected_by_form_feed_reset_and_end) {
    // FF always ejects; ESC E only a marked page; the end a marked page.
    const auto result = render(
        small_box + "\x0c\x0c" + small_box + e + "E" + e + "E" + e + "*p300x300Y" + small_box, 300);
    ASSERT_EQ(result.pages.size(), 4u);
    EXPECT_GT(dark_count(result.pages[0]), 0);
    EXPECT_EQ(dark_count(result.pages[1]), 0);
    EXPECT_GT(dark_count(result.pages[2]), 0);
    EXPECT_EQ(dark_box(result.pages[3]), from_origin({300, 300, 330, 330}, 300));
}

TEST(pages, empty_stream_prints_nothing) {
    EXPECT_TRUE(render("", 300).pages.empty());
    EXPECT_TRUE(render(e + "E" + e + "*p300x300Y\r\n" + e + "E", 300).pages.empty());
}

TEST(pages, universal_exit_ends_the_page) {
    const auto result = render(small_box + e + "%-12345X@PJL EOJ\n" + small_box, 300);
    EXPECT_EQ(result.pages.size(), 2u);
}

TEST(pages, resolution_out_of_range_is_refused) {
    EXPECT_THROW(render(small_box, 71), std::invalid_argument);
    EXPECT_THROW(render(small_box, 1201), std::invalid_argument);
}

TEST(png, written_and_read_back) {
    const auto result = render(e + "*p300x300YPNG" + e + "*c30a60b0P", 300);
    ASSERT_EQ(result.pages.size(), 1u);
    const bcfilt_sim::page_image& page = result.pages[0];
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("render-test-" + std::to_string(getpid()) + ".png");
    bcfilt_sim::write_png(page, file);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << image.message;
    EXPECT_EQ(image.width, 2550u);
    EXPECT_EQ(image.height, 3300u);
    EXPECT_EQ(image.format, PNG_FORMAT_GRAY);
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    std::filesystem::remove(file);
    EXPECT_TRUE(pixels == page.gray);
}

// Pages whose rows repeat, change by runs and by single bytes, at widths
// that are and are not whole words: every one reads back as drawn.
TEST(png, every_kind_of_row_reads_back) {
    std::vector<bcfilt_sim::page_image> pages;
    for (const int width : {1, 7, 8, 9, 613}) {
        bcfilt_sim::page_image page;
        page.width = width;
        page.height = 300;
        page.dpi = 300;
        page.gray.assign(size_t(width) * 300, 255);
        uint32_t noise = 12345;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t& pixel = page.gray[size_t(y) * size_t(width) + size_t(x)];
                noise = noise * 1103515245 + 12345;
                if (y >= 50 && y < 100) pixel = 0;                             // black rows
                if (y >= 120 && y < 140) pixel = uint8_t(noise >> 24);         // noise
                if (y >= 160 && y < 200 && x % 5 < 3) pixel = uint8_t(y);      // runs
                if (y >= 220 && y < 230 && x == width / 2) pixel = uint8_t(x); // one byte
                if (y >= 250) pixel = uint8_t(2 + (x + y) % 3);                // filter-like bytes
            }
        pages.push_back(std::move(page));
    }
    for (const bcfilt_sim::page_image& page : pages) {
        const std::vector<uint8_t> png = bcfilt_sim::encode_png(page);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()))
            << image.message;
        EXPECT_EQ(image.width, unsigned(page.width));
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            << "width " << page.width << ": " << image.message;
        EXPECT_TRUE(pixels == page.gray) << "width " << page.width;
    }
}

TEST(png, unwritable_path_throws) {
    const auto result = render(small_box, 72);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_THROW(bcfilt_sim::write_png(result.pages[0], "/nonexistent-dir/page.png"),
                 std::runtime_error);
}

TEST(png, encoded_in_memory_as_written_to_a_file) {
    const auto result = render(e + "*p300x300YPNG" + e + "*c30a60b0P", 150);
    ASSERT_EQ(result.pages.size(), 1u);
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("render-test-memory-" + std::to_string(getpid()) + ".png");
    bcfilt_sim::write_png(result.pages[0], file);
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> written{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
    std::filesystem::remove(file);
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(bcfilt_sim::encode_png(result.pages[0]) == written);
    EXPECT_THROW(bcfilt_sim::encode_png(bcfilt_sim::page_image{}), std::runtime_error);
}

} // namespace
