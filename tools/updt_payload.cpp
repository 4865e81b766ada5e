// updt-payload: prepares a payload for the plug-in's "UPDT" command from the
// bytes on standard input. The plug-in unscrambles it into the print stream.
#include "sim/updt_payload.h"

#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    bool command = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--command") == 0) {
            command = true;
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::cout << "Usage: updt-payload [--command] < PLAIN > PAYLOAD\n"
                         "Writes the bytes that follow \"UPDT;\" for the data on standard input;\n"
                         "with --command, the whole host-language stretch (introducer, UPDT;,\n"
                         "payload, EXIT;) ready to put into a print job.\n";
            return 0;
        } else {
            std::cerr << "updt-payload: unknown argument " << argv[i] << "\n";
            return 2;
        }
    }
    const std::vector<uint8_t> plain{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const std::string out = command ? bcfilt_sim::make_updt_command(plain) : bcfilt_sim::make_updt_payload(plain);
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    return std::cout ? 0 : 1;
}
