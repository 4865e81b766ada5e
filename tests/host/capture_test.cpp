#include "plugin_fixture.h"

#include <filesystem>
#include <iterator>

using bcfilt_sim::bytes_of;
using bcfilt_sim::text_of;
namespace fs = std::filesystem;

namespace {

class capture : public printer_with_files {
  protected:
    std::string filter(const std::string& data) { return text_of(printer->filter(bytes_of(data))); }
    size_t file_count() {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
};

TEST_F(capture, files_are_created_in_order_at_the_next_buffer_and_grow) {
    printer->control("S,1;");
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_FILE_CREATE), 0);
    EXPECT_EQ(filter("first "), "first ");
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_FILE_DISCARD), 3);
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_FILE_CREATE), 3);
    EXPECT_EQ(filter("second"), "second");
    EXPECT_EQ(filter(""), "");
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_FILE_WRITE), 9);
    EXPECT_EQ(file("bcfcap-in.dat"), "first second");
    EXPECT_EQ(file("bcfcap-fr.dat"), "");
    EXPECT_EQ(file("bcfcap-out.dat"), "first second");
    printer->control("S,0;");
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_FILE_CLOSE), 3);
    filter("after");
    EXPECT_EQ(file("bcfcap-in.dat"), "first second");
    // Capturing again starts the files afresh.
    printer->control("S,1;");
    filter("again");
    EXPECT_EQ(file("bcfcap-in.dat"), "again");
}

TEST_F(capture, without_printing_the_host_gets_nothing_until_capture_ends) {
    printer->control("S,N;");
    printer->control("S , 1 ;");
    EXPECT_EQ(filter("hidden"), "");
    EXPECT_EQ(filter("too"), "");
    EXPECT_EQ(file("bcfcap-out.dat"), "hiddentoo");
    printer->control("S,0;");
    EXPECT_EQ(filter("shown"), "shown");
    printer->control("S,1;"); // 'S' with 0 brought printing back
    EXPECT_EQ(filter("printed"), "printed");
}

TEST_F(capture, prefixes_of_up_to_20_characters_name_the_files) {
    printer->control("S,'Job-7_(a)';");
    printer->control("S,1;");
    filter("x");
    EXPECT_EQ(file("Job-7_(a)bcfcap-in.dat"), "x");
    EXPECT_EQ(file("Job-7_(a)bcfcap-out.dat"), "x");
    printer->control("S,0;");

    printer->control("S,\"ABCDEFGHIJKLMNOPQRST\";");
    printer->control("S,1;");
    filter("y");
    EXPECT_EQ(file("ABCDEFGHIJKLMNOPQRSTbcfcap-in.dat"), "y");
    printer->control("S,0;");

    // 21 characters: no prefix at all, not even the earlier one.
    printer->control("S,'ABCDEFGHIJKLMNOPQRSTU';");
    printer->control("S,1;");
    filter("z");
    EXPECT_EQ(file("bcfcap-in.dat"), "z");
}

TEST_F(capture, prefixes_cannot_leave_the_file_area) {
    for (const std::string prefix : {"../x", "a/b", ".hidden", "c:", "a\\b", "..", "a.b", "\x01"}) {
        printer->control("S,'" + prefix + "';");
        printer->control("S,1;");
        filter("data");
        printer->control("S,0;");
    }
    EXPECT_EQ(file_count(), 3u);
    EXPECT_EQ(file("bcfcap-in.dat"), "data");
    EXPECT_FALSE(fs::exists(dir.parent_path() / "xbcfcap-in.dat"));
}

TEST_F(capture, mismatched_quotes_and_bad_parameters_change_nothing) {
    printer->control("S,'abc\";");
    printer->control("S,2;");
    printer->control("S;");
    printer->control("S,1x;");
    filter("q");
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_FILE_CREATE), 0);
    printer->control("S,1;");
    filter("q");
    EXPECT_EQ(file("bcfcap-in.dat"), "q");
}

TEST_F(capture, a_failed_create_ends_capture_for_good) {
    printer->host().files().fail_create_number = 2;
    printer->control("S,N;");
    printer->control("S,1;");
    EXPECT_EQ(filter("lost"), "") << "the failing call still drops its output";
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_FILE_CREATE), 2);
    EXPECT_EQ(filter("back"), "back");
    printer->control("S,1;");
    EXPECT_EQ(filter("still"), "still");
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_FILE_CREATE), 2);
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_FILE_WRITE), 0);
}

TEST_F(capture, a_short_write_ends_capture_after_the_other_writes) {
    printer->host().files().short_write_number = 2;
    printer->control("S,1;");
    filter("abc");
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_FILE_WRITE), 3);
    filter("def");
    EXPECT_EQ(file("bcfcap-in.dat"), "abc");
    EXPECT_EQ(file("bcfcap-out.dat"), "ab");
}

} // namespace
