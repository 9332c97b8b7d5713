#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Runtime {

// An 8-bit RGBA picture, rows from the top down (the order of PNG files and of a screen read top to
// bottom).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

    [[nodiscard]] bool Empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] std::uint8_t* At(int x, int y) {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    [[nodiscard]] const std::uint8_t* At(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// Writes `image` as a PNG file; on failure returns false and says why in `error`.
[[nodiscard]] bool WritePng(const Image& image, const std::filesystem::path& path,
                            std::string* error = nullptr);

// Decodes PNG or JPEG bytes as RGBA; empty when they are not a whole picture of either kind.
[[nodiscard]] std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes,
                                               std::string* error = nullptr);

// Reads a PNG or JPEG file as RGBA; empty when the file is missing or not a picture.
[[nodiscard]] std::optional<Image> ReadImage(const std::filesystem::path& path, std::string* error = nullptr);

} // namespace Runtime
