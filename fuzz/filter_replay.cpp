// Runs the filter target on the files named, in order, in one process and
// without the fuzzing engine: the first run is that of a freshly loaded
// module. tools/fuzz.sh uses it to prove that the target's reuse of the work
// block between runs changes no output byte (see filter_fuzz.cpp).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "filter_replay: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::vector<uint8_t> input((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    return 0;
}
