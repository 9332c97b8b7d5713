/*
 * Moves RGBA pictures between memory and PNG or JPEG data. Reading takes a whole file into memory
 * and hands it to DecodeImage(), which tells the format by its leading bytes and checks the sizes
 * before stb decodes anything. Writing encodes in memory and then stores the file. Failures come
 * back as false or an empty optional, with the reason in the error string if the caller gave one.
 */
#include "runtime/image/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <fstream>
#include <iterator>
#include <limits>

namespace Runtime {

namespace {
void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

// Whether every chunk of the PNG lies inside the bytes. The decoder grows its buffer to what a data
// chunk claims before reading it, so a few bytes claiming two gigabytes would be allocated.
bool PngChunksFit(std::span<const std::uint8_t> bytes) {
    // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type and 4 of
    // checksum besides its data, hence the 12 below.
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        // The length is big-endian: bytes 00 00 01 00 mean 256, which puts the next chunk 268
        // bytes on.
        const std::size_t length = (std::size_t{bytes[at]} << 24) | (std::size_t{bytes[at + 1]} << 16) |
                                   (std::size_t{bytes[at + 2]} << 8) | std::size_t{bytes[at + 3]};
        // The loop condition keeps this subtraction from going below zero, while adding the length
        // to the offset could overflow a 32-bit size_t.
        if (length > bytes.size() - at - 12)
            return false;
        at += 12 + length;
    }
    return true;
}
} // namespace

bool WritePng(const Image& image, const std::filesystem::path& path, std::string* error) {
    // The encoder reads width * height * 4 bytes without knowing the buffer's size, so the two
    // must agree.
    if (image.Empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        SetError(error, "no picture to write");
        return false;
    }
    // Encode to memory first so that a failed write never leaves half a file behind.
    std::vector<std::uint8_t> encoded;
    // stb takes a plain function pointer, so the lambda captures nothing and gets the vector
    // through the context argument.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &encoded, image.width, image.height, 4, image.pixels.data(),
                                image.width * 4)) {
        SetError(error, "PNG encoding failed");
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    // Closing flushes what is still buffered, so a late write error shows in the stream only after
    // this.
    file.close();
    if (!file) {
        SetError(error, "cannot write " + path.string());
        return false;
    }
    return true;
}

std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes, std::string* error) {
    // Only the two formats the asset cache serves; stb would also take BMP, GIF, TGA and others.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        SetError(error, "too large");
        return std::nullopt;
    }
    const bool png =
        bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (!png && !jpeg) {
        SetError(error, "neither PNG nor JPEG");
        return std::nullopt;
    }
    if (png && !PngChunksFit(bytes)) {
        SetError(error, "a PNG chunk runs past the end of the file");
        return std::nullopt;
    }
    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds; a picture without alpha
    // comes out opaque.
    unsigned char* decoded =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!decoded) {
        const char* reason = stbi_failure_reason();
        SetError(error, reason != nullptr && *reason != '\0' ? reason : "undecodable picture");
        return std::nullopt;
    }
    Image image(width, height);
    // The picture owns its pixels in a vector, so stb's buffer is copied and then given back to
    // stb.
    std::copy(decoded, decoded + image.pixels.size(), image.pixels.begin());
    stbi_image_free(decoded);
    return image;
}

std::optional<Image> ReadImage(const std::filesystem::path& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        SetError(error, "cannot open " + path.string());
        return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    // The decoder knows no file name, so its reason is caught here and the path put in front.
    std::string reason;
    auto image = DecodeImage(bytes, &reason);
    if (!image)
        SetError(error, path.string() + ": " + reason);
    return image;
}

} // namespace Runtime
