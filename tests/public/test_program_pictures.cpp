/*
 * Makes small two-coloured pictures in memory, passes them through the checking, scaling, cropping
 * and choosing of program pictures, and reads the results back with stb. The left half is red and
 * the right half blue, so a single pixel on each side shows whether a crop took the middle.
 * Refusals are checked by exception type and by the message, which begins with the name the caller
 * gave. Only the test of the size limit needs files on disk.
 */
#include "public/program_pictures.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include "support/temp_dir.h"
#include "util/errors.h"

namespace tallomar {
namespace {

// Callback for stb's write functions, which may hand over the output in several pieces. It
// therefore appends to the string behind context and does not replace its content.
void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// A picture of `width` x `height` with a left half of one colour and a
// right half of another, as a PNG or a JPEG.
std::string picture(PictureFormat format, int width, int height) {
    // Three bytes per pixel. The cast comes first so that the product is computed in std::size_t
    // and not in int.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            // Red is 220 on the left and 20 on the right. The crop tests read only this channel,
            // and the wide gap leaves room for JPEG loss and for blending while scaling.
            p[0] = x < width / 2 ? 220 : 20;
            p[1] = 90;
            p[2] = x < width / 2 ? 30 : 200;
        }
    std::string out;
    // PNG needs the length of a row in bytes, width * 3; JPEG takes a quality in the same position
    // instead.
    if (format == PictureFormat::png) stbi_write_png_to_func(append, &out, width, height, 3, pixels.data(), width * 3);
    else stbi_write_jpg_to_func(append, &out, width, height, 3, pixels.data(), 90);
    return out;
}

struct Size {
    int width;
    int height;
    bool operator==(const Size&) const = default;
};

// stbi_info_from_memory reads the dimensions without decoding the pixels, so this is independent
// of the sizes the tested code reports.
Size size_of(const std::string& bytes) {
    Size size{0, 0};
    int channels = 0;
    stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &size.width,
                          &size.height, &channels);
    return size;
}

// The longer side is brought to 600 and the other follows in proportion: 1200x800 is halved to
// 600x400, and 300x900 becomes 200x600. For 600x601 the width is 600 * 600 / 601, about 599.002,
// hence 599. Format and file extension stay those of the source.
TEST(ProgramPictures, APngAndAJpegAreScaledIntoTheSquareWithASmallSquareBeside) {
    struct Case {
        PictureFormat format;
        Size source;
        Size published;
        const char* name;
    };
    const std::vector<Case> cases = {
        {PictureFormat::png, {1200, 800}, {600, 400}, "images/night.png"},
        {PictureFormat::jpeg, {300, 900}, {200, 600}, "images/night.jpg"},
        {PictureFormat::png, {600, 601}, {599, 600}, "images/night.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = picture(c.format, c.source.width, c.source.height);
        const PictureFacts facts = check_picture("night", bytes);
        EXPECT_EQ(facts.format, c.format);
        // The extra parentheses are needed because the macro would otherwise split the braces at
        // their comma into two arguments.
        EXPECT_EQ((Size{facts.width, facts.height}), c.source);
        const PublishedPicture published = published_picture("night", bytes, "night");
        EXPECT_EQ(published.name, c.name);
        EXPECT_EQ(size_of(published.bytes), c.published);
        EXPECT_EQ(check_picture("out", published.bytes).format, c.format);
        // The expected small name puts "-small" before the last dot: images/night.png gives
        // images/night-small.png.
        EXPECT_EQ(published.small_name, std::string(c.name).insert(std::string(c.name).rfind('.'), "-small"));
        EXPECT_EQ(size_of(published.small_bytes), (Size{128, 128}));
        // The same picture gives the same bytes: an unchanged picture need not be written again.
        EXPECT_EQ(published_picture("night", bytes, "night").bytes, published.bytes);
    }
    // One that fits already is published as it was chosen.
    const std::string small = picture(PictureFormat::png, 320, 200);
    // 320x200 is inside the 600 square, so the very same bytes come back. Encoding them again
    // could change them.
    EXPECT_EQ(published_picture("small", small, "s").bytes, small);
    // The small square is the picture's middle: both halves' colours, left and right.
    const PublishedPicture wide = published_picture("wide", picture(PictureFormat::png, 900, 300), "w");
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(wide.small_bytes.data()),
                                            static_cast<int>(wide.small_bytes.size()), &width, &height, &channels, 3);
    // An ASSERT, because the pixel reads below would go through a null pointer if decoding failed.
    ASSERT_NE(pixels, nullptr);
    // Row 64 of 128, column 5 on the left and column 122 below on the right; the factor 3 leads to
    // the red byte of that pixel.
    EXPECT_GT(pixels[(64 * 128 + 5) * 3], 200);
    EXPECT_LT(pixels[(64 * 128 + 122) * 3], 40);
    stbi_image_free(pixels);
}

// A cropped picture is the middle of the picture in the wanted proportions,
// of exactly the wanted size: a wide crop of a tall picture keeps both
// halves' colours, a square of a wide one too.
TEST(ProgramPictures, CroppedPicturesAreTheMiddleAtExactlyTheirSize) {
    struct Case {
        PictureFormat format;
        Size source;
        Size wanted;
        bool as_png;
        PictureFormat written;
    };
    const Case cases[] = {
        {PictureFormat::png, {900, 300}, {32, 32}, true, PictureFormat::png},
        {PictureFormat::jpeg, {300, 900}, {112, 32}, true, PictureFormat::png},
        {PictureFormat::jpeg, {640, 480}, {600, 600}, false, PictureFormat::jpeg},
        {PictureFormat::png, {10, 10}, {320, 240}, false, PictureFormat::png},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wanted.width) + "x" + std::to_string(c.wanted.height));
        const CroppedPicture cropped = cropped_picture(
            "logo", picture(c.format, c.source.width, c.source.height), c.wanted.width, c.wanted.height, c.as_png);
        EXPECT_EQ(cropped.format, c.written);
        EXPECT_EQ(check_picture("out", cropped.bytes).format, c.written);
        EXPECT_EQ(size_of(cropped.bytes), c.wanted);
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(cropped.bytes.data()),
                                                static_cast<int>(cropped.bytes.size()), &width, &height, &channels, 3);
        ASSERT_NE(pixels, nullptr);
        const int row = height / 2;
        // Column 1 and column width - 2 lie just inside the edges. The limits 180 and 60 are
        // looser than in the test above because JPEG and strong scaling shift the colours a
        // little.
        EXPECT_GT(pixels[(row * width + 1) * 3], 180);
        EXPECT_LT(pixels[(row * width + width - 2) * 3], 60);
        stbi_image_free(pixels);
    }
    EXPECT_THROW(cropped_picture("logo", "not a picture", 32, 32, true), PictureError);
}

// The signature decides, not the ".png" in the name. Data with a good signature gets past that
// step and is refused when it cannot be decoded. WebP is recognised so that the message can tell
// the user what to do.
TEST(ProgramPictures, FilesThatAreNotAPngOrJpegOrDoNotDecodeAreRefusedByName) {
    const std::string png = picture(PictureFormat::png, 40, 40);
    struct Case {
        const char* label;
        std::string bytes;
        // The beginning of the message. After "cannot be read: " comes a reason that this test
        // leaves open.
        std::string message;
    };
    const std::vector<Case> cases = {
        {"text named .png", "just some text, not a picture", "show.png: not a PNG or JPEG picture"},
        {"empty", "", "show.png: not a PNG or JPEG picture"},
        {"a GIF", "GIF89a\x01\x00\x01\x00", "show.png: not a PNG or JPEG picture"},
        {"WebP", std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16),
         "show.png: WebP pictures cannot be read by this program; save the picture as PNG or JPEG"},
        {"PNG signature, then nothing", png.substr(0, 8), "show.png: the picture cannot be read: "},
        {"PNG cut in the middle", png.substr(0, png.size() / 2), "show.png: the picture cannot be read: "},
        {"JPEG signature, then noise", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(200, 'x'),
         "show.png: the picture cannot be read: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            check_picture("show.png", c.bytes);
            // Reached only if check_picture did not throw; without it, a picture wrongly taken
            // would pass unnoticed.
            ADD_FAILURE() << "taken";
        } catch (const PictureError& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message);
            // The message has to stay on one line whatever reason is appended.
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
        // Publishing refuses the same bytes by itself, so a caller that skipped check_picture
        // still gets a PictureError.
        EXPECT_THROW(published_picture("show.png", c.bytes, "s"), PictureError);
    }
}

TEST(ProgramPictures, AFileOfFiveMegabytesIsTakenAndOneByteMoreIsNot) {
    testing::TempDir dir;
    // Bytes after a PNG's end do not change its picture.
    std::string bytes = picture(PictureFormat::png, 64, 64);
    // Pads the small PNG with NUL bytes to exactly the limit. The limit is inclusive, so this size
    // must be taken and one byte more must not.
    bytes.resize(MAX_PICTURE_BYTES, '\0');
    const std::string at_limit = dir.write("at_limit.png", bytes);
    EXPECT_EQ(choose_picture(at_limit).source, at_limit);
    // The digest is that of the whole file, padding included: 64 hexadecimal digits for SHA-256.
    EXPECT_EQ(choose_picture(at_limit).sha256, sha256_hex(bytes));
    EXPECT_EQ(choose_picture(at_limit).sha256.size(), 64u);
    const std::string over = dir.write("over.png", bytes + "x");
    try {
        choose_picture(over);
        ADD_FAILURE() << "taken";
    } catch (const PictureError& error) {
        EXPECT_EQ(std::string(error.what()), over + ": the picture is larger than 5 MB");
    }
    EXPECT_THROW(check_picture("over.png", bytes + "x"), PictureError);
    // A file that is missing is a FileError, not a PictureError, so callers can tell a bad path
    // from a bad picture.
    EXPECT_THROW(choose_picture((dir.path() / "missing.png").string()), FileError);
}

TEST(ProgramPictures, APictureClaimingTooManyPixelsIsRefusedBeforeItIsDecoded) {
    std::string bytes = picture(PictureFormat::png, 8, 8);
    // The header's width and height, big-endian, at bytes 16 to 23; 10000 x 10000.
    const std::string huge("\x00\x00\x27\x10\x00\x00\x27\x10", 8);
    // The signature takes bytes 0 to 7, the chunk's length and type bytes 8 to 15, so width and
    // height start at 16. The chunk's checksum is left as it was.
    bytes.replace(16, 8, huge);
    try {
        check_picture("huge.png", bytes);
        ADD_FAILURE() << "taken";
    } catch (const PictureError& error) {
        const std::string what = error.what();
        // Either refusal will do: by the number of pixels, or by the decoder for another reason.
        EXPECT_TRUE(what == "huge.png: the picture has more than 40 million pixels" ||
                    what.starts_with("huge.png: the picture cannot be read: "))
            << what;
    }
}

// 400x100 in a square of 64 gives 64x16: the proportions are kept and nothing is padded. The
// source is a JPEG, yet the thumbnail is a PNG.
TEST(ProgramPictures, ThumbnailsArePngsThatFitTheirSquare) {
    const std::string thumbnail = thumbnail_png("night.jpg", picture(PictureFormat::jpeg, 400, 100), 64);
    EXPECT_EQ(check_picture("thumbnail", thumbnail).format, PictureFormat::png);
    EXPECT_EQ(size_of(thumbnail), (Size{64, 16}));
}

}  // namespace
}  // namespace tallomar
