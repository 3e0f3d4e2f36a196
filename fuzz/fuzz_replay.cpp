// The fuzz targets without libFuzzer: each file named on the command line,
// and each file of each folder named there (in name order), fed once to the
// target's LLVMFuzzerTestOneInput.  A seed corpus stays a test of every
// build this way, an input that once broke a target among its seeds.  A
// broken invariant aborts as under the fuzzer; a folder without a file, or
// a path that cannot be read, ends the run with status 1 before any input
// is fed.
//
//   fuzz_scheduler_file_replay fuzz/seeds/scheduler_file demo/Admin.sdl
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The files that `path` names: itself, or the regular files inside it.
std::vector<fs::path> inputs_of(const fs::path& path) {
    if (!fs::is_directory(path)) return {path};
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) throw std::runtime_error(path.string() + ": no input in the folder");
    return files;
}

struct Input {
    fs::path file;
    std::vector<std::uint8_t> bytes;
};

// Every input of every path, read before the first is fed.
std::vector<Input> read_inputs(int argc, char** argv) {
    std::vector<Input> inputs;
    for (int i = 1; i < argc; ++i)
        for (const fs::path& file : inputs_of(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            if (!in) throw std::runtime_error(file.string() + ": cannot be read");
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (in.bad()) throw std::runtime_error(file.string() + ": cannot be read");
            inputs.push_back({file, std::move(bytes)});
        }
    return inputs;
}

void replay(const Input& input) {
    std::printf("%s (%zu bytes)\n", input.file.string().c_str(), input.bytes.size());
    std::fflush(stdout);  // the input that breaks the target is the last one named
    try {
        LLVMFuzzerTestOneInput(input.bytes.data(), input.bytes.size());
    } catch (const std::exception& error) {
        tallomar::fuzz::broken(std::string("an exception escaped the target: ") + error.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    std::vector<Input> inputs;
    try {
        inputs = read_inputs(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    for (const Input& input : inputs) replay(input);
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
