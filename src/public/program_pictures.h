// The pictures of programs and of the station: checked by their content
// when chosen, and on publishing scaled into the export folder's images/
// folder.  Decoding, scaling and encoding are the stb library's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "source/picture_choice.h"

namespace tallomar {

// The largest picture file taken, in bytes.
inline constexpr std::size_t MAX_PICTURE_BYTES = 5 * 1024 * 1024;
// A published picture fits into a square of this many pixels; the small
// one is a square of SMALL_PICTURE_SIDE.
inline constexpr int MAX_PICTURE_SIDE = 600;
inline constexpr int SMALL_PICTURE_SIDE = 128;
// A picture of more pixels than this is refused before it is decoded: a
// small file can claim a huge picture.
inline constexpr long long MAX_PICTURE_PIXELS = 40'000'000;
inline constexpr const char* PICTURES_FOLDER = "images";

enum class PictureFormat { png, jpeg };

// What a picture file holds, as far as it was checked.
struct PictureFacts {
    PictureFormat format = PictureFormat::png;
    int width = 0;
    int height = 0;
};

// The file's extension for a format: "png" or "jpg".
const char* picture_extension(PictureFormat format);

// The facts of a picture whose bytes (read from `file`) are a PNG or JPEG of
// at most MAX_PICTURE_BYTES and MAX_PICTURE_PIXELS that decodes.  Throws
// PictureError "{file}: {problem}" otherwise; a WebP file is named as one
// this build does not read.
PictureFacts check_picture(const std::string& file, std::string_view bytes);

// The bytes of a picture file, refused (PictureError) when it is larger than
// MAX_PICTURE_BYTES before anything is read; FileError when it cannot be read.
std::string read_picture_file(const std::string& file);

// The choice of `file` as a picture: read, checked (check_picture) and
// hashed.  Throws PictureError or FileError.
PictureChoice choose_picture(const std::string& file);

// Lower-case hex of the SHA-256 of the bytes.
std::string sha256_hex(std::string_view bytes);

// The two files a picture is published as, relative to the export folder:
// "images/{slug}.{ext}" scaled down to fit MAX_PICTURE_SIDE (the bytes as
// they were when they fit already) and "images/{slug}-small.{ext}", the
// middle square of the picture scaled to SMALL_PICTURE_SIDE.
struct PublishedPicture {
    std::string name;
    std::string bytes;
    std::string small_name;
    std::string small_bytes;
};

// Throws PictureError as check_picture does.
PublishedPicture published_picture(const std::string& file, std::string_view bytes, const std::string& slug);

// The middle of the picture in the proportions of `width` x `height`,
// scaled to that size: a PNG when `as_png`, else in the picture's own
// format.  Throws PictureError as check_picture does.
struct CroppedPicture {
    PictureFormat format = PictureFormat::png;
    std::string bytes;
};
CroppedPicture cropped_picture(const std::string& file, std::string_view bytes, int width, int height, bool as_png);

// A PNG of the picture scaled to fit a square of `side` pixels, for a
// thumbnail in the editor.  Throws PictureError as check_picture does.
std::string thumbnail_png(const std::string& file, std::string_view bytes, int side);

}  // namespace tallomar
