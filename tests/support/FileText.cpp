/*
 * Moves whole files between disk and memory in binary mode, so bytes pass unchanged; a failed open
 * or write raises no error here.
 */
#include "tests/support/FileText.h"

#include <fstream>
#include <sstream>

namespace Testing {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace Testing
