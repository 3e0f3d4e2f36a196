/*
 * Checks, hashes, scales and re-encodes PNG and JPEG pictures held in memory. Each picture passes
 * check_picture first, which limits file size and pixel count and proves that it decodes; the
 * publishing, cropping and thumbnail functions then decode it again, pick a part and size, scale
 * and encode. choose_picture follows the reading and checking path only, and ends in a hash that
 * lets a later publication notice a changed file. No state is kept between calls, and failures
 * travel as exceptions.
 */
#include "public/program_pictures.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include "util/errors.h"
#include "util/file_io.h"
#include "util/sha256.h"

namespace tallomar {
namespace {

constexpr int kJpegQuality = 88;

// substr shortens its count to what is there, so input shorter than the magic compares unequal
// instead of being read past its end.
bool starts_with_bytes(std::string_view bytes, std::string_view magic) { return bytes.substr(0, magic.size()) == magic; }

// The format the first bytes name, or the problem.
PictureFormat sniffed_format(const std::string& file, std::string_view bytes) {
    if (starts_with_bytes(bytes, std::string_view("\x89PNG\r\n\x1a\n", 8))) return PictureFormat::png;
    if (starts_with_bytes(bytes, "\xFF\xD8\xFF")) return PictureFormat::jpeg;
    if (starts_with_bytes(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP")
        throw PictureError(file + ": WebP pictures cannot be read by this program; save the picture as PNG or JPEG");
    throw PictureError(file + ": not a PNG or JPEG picture");
}

// Pixels as stb decodes them, freed with the picture.
struct Pixels {
    std::unique_ptr<unsigned char, void (*)(void*)> data{nullptr, stbi_image_free};
    int width = 0;
    int height = 0;
    int channels = 0;
};

// The channel count asked of stb, whatever the file holds: PNG gets a fourth one for transparency,
// which JPEG does not have.
int channels_of(PictureFormat format) { return format == PictureFormat::png ? 4 : 3; }

// Call only after the size limits were checked: the cast of the byte count to int relies on
// MAX_PICTURE_BYTES, and the memory taken depends on the pixel limit.
Pixels decoded(const std::string& file, std::string_view bytes, const PictureFacts& facts) {
    Pixels pixels;
    int channels_in_file = 0;
    pixels.channels = channels_of(facts.format);
    pixels.data.reset(stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &pixels.width, &pixels.height,
                                            &channels_in_file, pixels.channels));
    if (!pixels.data) throw PictureError(file + ": the picture cannot be read: " + stbi_failure_reason());
    return pixels;
}

// The pixels scaled to `width` x `height`, from the part of `from` that
// starts at (x, y) and is `part_width` x `part_height`.
std::vector<unsigned char> scaled(const Pixels& from, int x, int y, int part_width, int part_height, int width,
                                  int height) {
    std::vector<unsigned char> out(static_cast<std::size_t>(width) * height * from.channels);
    // The stride is a full row of the source even when only a part is scaled, so that each step
    // lands on the next row of the picture. For a 1000 x 600 picture with 4 channels and a part
    // starting at (200, 0), the stride is 4000 bytes and the start offset 800.
    const int stride = from.width * from.channels;
    const unsigned char* start = from.data.get() + static_cast<std::size_t>(y) * stride + x * from.channels;
    if (!stbir_resize_uint8(start, part_width, part_height, stride, out.data(), width, height, width * from.channels,
                            from.channels))
        throw PictureError("the picture cannot be scaled");
    return out;
}

// Callback for stb's writers, which may deliver the output in several pieces; `context` is the
// std::string that collects them in order.
void append_bytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string encoded(PictureFormat format, const std::vector<unsigned char>& pixels, int width, int height,
                    int channels) {
    std::string out;
    // The PNG writer wants the bytes per row, while the JPEG writer takes a quality and expects
    // rows without gaps, as scaled() produces them.
    const int done = format == PictureFormat::png
                         ? stbi_write_png_to_func(append_bytes, &out, width, height, channels, pixels.data(),
                                                  width * channels)
                         : stbi_write_jpg_to_func(append_bytes, &out, width, height, channels, pixels.data(),
                                                  kJpegQuality);
    if (!done) throw PictureError("the picture cannot be written");
    return out;
}

// The size that fits into a square of `side` keeping the proportions (at
// least one pixel each way).
std::pair<int, int> fitted(int width, int height, int side) {
    // A picture that fits already is returned unchanged, so this never enlarges.
    if (width <= side && height <= side) return {width, height};
    // The longer side becomes `side` and the other follows, rounded down: 1200 x 800 with side 600
    // gives 600 x 400. For 5000 x 4 the division gives 0, which max raises to 1. The products are
    // formed in long long so they cannot overflow int.
    if (width >= height) return {side, std::max(1, static_cast<int>(static_cast<long long>(height) * side / width))};
    return {std::max(1, static_cast<int>(static_cast<long long>(width) * side / height)), side};
}

}  // namespace

const char* picture_extension(PictureFormat format) { return format == PictureFormat::png ? "png" : "jpg"; }

PictureFacts check_picture(const std::string& file, std::string_view bytes) {
    if (bytes.size() > MAX_PICTURE_BYTES)
        throw PictureError(file + ": the picture is larger than 5 MB");
    PictureFacts facts;
    facts.format = sniffed_format(file, bytes);
    int channels = 0;
    // Reads only the dimensions, so the pixel limit below can refuse a huge picture before memory
    // is taken for its pixels.
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                               &facts.width, &facts.height, &channels))
        throw PictureError(file + ": the picture cannot be read: " + stbi_failure_reason());
    if (static_cast<long long>(facts.width) * facts.height > MAX_PICTURE_PIXELS)
        throw PictureError(file + ": the picture has more than 40 million pixels");
    // Only a whole decoding shows a damaged file.
    static_cast<void>(decoded(file, bytes, facts));
    return facts;
}

std::string read_picture_file(const std::string& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(to_path(file), error);
    // If the size cannot be determined, the error is passed over here and read_file gets to deal
    // with the file. check_picture tests the size again on the bytes actually read.
    if (!error && size > MAX_PICTURE_BYTES) throw PictureError(file + ": the picture is larger than 5 MB");
    return read_file(file);
}

std::string sha256_hex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Each byte gives two digits, high half first: 0xAF becomes "af", and the whole hash 64
    // characters.
    for (const std::uint8_t byte : sha256(bytes)) {
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

PictureChoice choose_picture(const std::string& file) {
    const std::string bytes = read_picture_file(file);
    check_picture(file, bytes);
    // The hash is of the same bytes that were checked, not of a second reading of the file.
    return {file, sha256_hex(bytes)};
}

PublishedPicture published_picture(const std::string& file, std::string_view bytes, const std::string& slug) {
    const PictureFacts facts = check_picture(file, bytes);
    const Pixels pixels = decoded(file, bytes, facts);
    const std::string base = std::string(PICTURES_FOLDER) + "/" + slug;
    const std::string extension = std::string(".") + picture_extension(facts.format);
    PublishedPicture out;
    out.name = base + extension;
    const auto [width, height] = fitted(pixels.width, pixels.height, MAX_PICTURE_SIDE);
    // Keeping the original bytes avoids another round of JPEG loss. The extension still matches in
    // both branches, because re-encoding uses the picture's own format.
    if (width == pixels.width && height == pixels.height) {
        out.bytes = std::string(bytes);
    } else {
        out.bytes = encoded(facts.format, scaled(pixels, 0, 0, pixels.width, pixels.height, width, height), width,
                            height, pixels.channels);
    }
    // The small picture is cut from the middle: 1000 x 600 gives a square of 600 starting at (200,
    // 0), scaled to 128 x 128. A picture with a side under 128 is enlarged here, unlike the main
    // one.
    const int side = std::min(pixels.width, pixels.height);
    out.small_name = base + "-small" + extension;
    out.small_bytes = encoded(facts.format,
                              scaled(pixels, (pixels.width - side) / 2, (pixels.height - side) / 2, side, side,
                                     SMALL_PICTURE_SIDE, SMALL_PICTURE_SIDE),
                              SMALL_PICTURE_SIDE, SMALL_PICTURE_SIDE, pixels.channels);
    return out;
}

CroppedPicture cropped_picture(const std::string& file, std::string_view bytes, int width, int height,
                               bool as_png) {
    const PictureFacts facts = check_picture(file, bytes);
    const Pixels pixels = decoded(file, bytes, facts);
    // The widest part of the wanted proportions: the whole height of a wider
    // picture, the whole width of a taller one.
    int part_width = pixels.width;
    int part_height = pixels.height;
    // Compares the proportions by cross-multiplying, which avoids fractions. For 1000 x 600
    // cropped to 300 x 300, 300000 > 180000, so the part becomes 600 wide at full height and
    // starts at x = 200. `width` and `height` must be positive, as each is a divisor in one
    // branch.
    if (static_cast<long long>(pixels.width) * height > static_cast<long long>(pixels.height) * width)
        part_width = std::max(1, static_cast<int>(static_cast<long long>(pixels.height) * width / height));
    else
        part_height = std::max(1, static_cast<int>(static_cast<long long>(pixels.width) * height / width));
    CroppedPicture out;
    out.format = as_png ? PictureFormat::png : facts.format;
    // The pixels keep the source's channel count, so a JPEG written as PNG has three channels and
    // no transparency.
    out.bytes = encoded(out.format,
                        scaled(pixels, (pixels.width - part_width) / 2, (pixels.height - part_height) / 2, part_width,
                               part_height, width, height),
                        width, height, pixels.channels);
    return out;
}

std::string thumbnail_png(const std::string& file, std::string_view bytes, int side) {
    const PictureFacts facts = check_picture(file, bytes);
    const Pixels pixels = decoded(file, bytes, facts);
    const auto [width, height] = fitted(pixels.width, pixels.height, side);
    // Scaling and encoding happen even when the picture fits already, since the result must be a
    // PNG whatever the source was.
    return encoded(PictureFormat::png, scaled(pixels, 0, 0, pixels.width, pixels.height, width, height), width, height,
                   pixels.channels);
}

}  // namespace tallomar
