#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

namespace q3l {

// The program store of a reader: pages of 512 bytes, at most 503 of them.
inline constexpr int kFirmwarePageSize = 512;
inline constexpr int kFirmwareMaxPages = 503;
inline constexpr qint64 kFirmwareMaxImageBytes = qint64(kFirmwarePageSize) * kFirmwareMaxPages; // 257,536
inline constexpr int kFirmwareHeaderSize = 16;
inline constexpr int kScrambleGroup = 8;

// The model text of a scrambled file's header: up to the first zero byte (at most 16 bytes),
// blanks around it removed.
QString headerModel(const QByteArray &header);

// Whether a file built for fileModel may be loaded into the connected reader. A blank model
// never fits. WithPartners also lets the two cross-compatible pairs through (a "PXVN42-E5" or
// "PXVN44-E5" image into a "VN42-A5" or "VN44-A5" reader).
enum class ModelRule : std::uint8_t { Strict, WithPartners };
bool firmwareModelFits(const QString &fileModel, const QString &deviceModelName, ModelRule rule);

// A scrambled file is chosen by the last three letters of its name ("lab", any case); any other
// name is a plain image.
bool isScrambledFileName(const QString &path);

// Why a file is not loaded.
enum class ImageFault : std::uint8_t {
    None,
    CannotOpen, // detail: the system's reason
    Empty, // no byte at all
    NoData, // a scrambled file with nothing after its header
    TooLarge, // more image bytes than the program store holds
};

// The page buffer of a firmware or ISP upgrade after a load.
struct FirmwareImage {
    std::vector<std::uint8_t> pages = std::vector<std::uint8_t>(std::size_t(kFirmwareMaxPages) * kFirmwarePageSize, 0xFF);
    int pageCount = 0;
    bool scrambled = false;
    QString model; // header model text, trimmed (scrambled files only)
    qint64 imageBytes = 0; // data bytes of the file (after the header)

    const std::uint8_t *page(int index) const { return pages.data() + std::size_t(index) * kFirmwarePageSize; }
};

struct ImageLoad {
    ImageFault fault = ImageFault::None;
    QString detail;
    FirmwareImage image;
    bool ok() const { return fault == ImageFault::None; }
};

// Fills the pages with 0xFF and reads the file into them: a scrambled file's image is
// descrambled in 8-byte groups with scrambleKey (8 bytes); a short last group repeats the last
// byte read (before descrambling). A file that is empty, has no data after its header or
// holds more than the store takes is refused and nothing of it is kept.
ImageLoad LoadFirmwareImage(const QString &path, const QByteArray &scrambleKey);
// The same from bytes already read (the file's name decides the format).
ImageLoad loadFirmwareBytes(const QByteArray &file, bool scrambled, const QByteArray &scrambleKey);

// Reads only the header model of a file (selection). nullopt-like: ok false when it cannot be opened.
struct HeaderRead {
    bool opened = false;
    bool scrambled = false;
    QString model;
};
HeaderRead readFirmwareHeader(const QString &path);

// The reader's display font memory: 8192 pages of 256 bytes.
inline constexpr int kFontPageSize = 256;
inline constexpr int kFontPages = 8192;
inline constexpr qint64 kFontMaxBytes = qint64(kFontPageSize) * kFontPages; // 2,097,152

struct FontLoad {
    ImageFault fault = ImageFault::None;
    QString detail;
    QByteArray memory; // kFontMaxBytes bytes, 0xFF after the file's data
    qint64 fileBytes = 0;
    bool ok() const { return fault == ImageFault::None; }
    const std::uint8_t *page(int index) const
    {
        return reinterpret_cast<const std::uint8_t *>(memory.constData()) + qint64(index) * kFontPageSize;
    }
};

// An empty font file or one larger than the font memory is refused.
FontLoad loadFontFile(const QString &path);
FontLoad loadFontBytes(const QByteArray &file);

} // namespace q3l
