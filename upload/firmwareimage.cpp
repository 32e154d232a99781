/*
 * Turns firmware and font files into the fixed-size buffers that an upgrade sends page by page. A
 * name ending in "lab" marks a scrambled firmware file. Its 16-byte header holds the model text,
 * and its data is XORed with an 8-byte key, group by group, into a page buffer pre-filled with
 * 0xFF; other files are copied as they are. The path functions open the file, read at most one
 * byte past the limit and pass the bytes to loadFirmwareBytes or loadFontBytes, which do the
 * checks. firmwareModelFits separately compares the header model with the connected reader's
 * model.
 */
#include "firmwareimage.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

namespace q3l {

QString headerModel(const QByteArray &header)
{
    // Example: a header "ABC\0xyz" gives "ABC"; a header with no zero byte uses all 16 bytes.
    QByteArray text = header.left(kFirmwareHeaderSize);
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return QString::fromLatin1(text).trimmed();
}

bool firmwareModelFits(const QString &fileModel, const QString &deviceModelName, ModelRule rule)
{
    const QString model = fileModel.trimmed();
    const QString device = deviceModelName.trimmed();
    // A blank model on either side never fits, even when both are blank.
    if (model.isEmpty() || device.isEmpty())
        return false;
    if (model == device)
        return true;
    // Strict stops here. WithPartners also accepts the two file/reader pairs below, each in one
    // direction only.
    if (rule == ModelRule::Strict)
        return false;
    return (device == QLatin1String("VN42-A5") && model == QLatin1String("PXVN42-E5"))
        || (device == QLatin1String("VN44-A5") && model == QLatin1String("PXVN44-E5"));
}

bool isScrambledFileName(const QString &path)
{
    // Only the last three characters are compared, upper-cased, so "x.LAB" and "xlab" both count
    // as scrambled.
    return path.right(3).toUpper() == QLatin1String("LAB");
}

ImageLoad loadFirmwareBytes(const QByteArray &file, bool scrambled, const QByteArray &scrambleKey)
{
    ImageLoad load;
    FirmwareImage &image = load.image;
    image.scrambled = scrambled;
    if (file.isEmpty()) {
        load.fault = ImageFault::Empty;
        return load;
    }
    qsizetype offset = 0;
    if (scrambled) {
        // The header area starts as spaces: a file shorter than the header leaves them.
        QByteArray header(kFirmwareHeaderSize, ' ');
        const QByteArray read = file.left(kFirmwareHeaderSize);
        header.replace(0, read.size(), read);
        image.model = headerModel(header);
        offset = kFirmwareHeaderSize;
    }
    // A scrambled file of 16 bytes or fewer has 0 data bytes and is refused as NoData.
    image.imageBytes = std::max<qint64>(0, file.size() - offset);
    if (image.imageBytes == 0) {
        load.fault = ImageFault::NoData;
        return load;
    }
    if (image.imageBytes > kFirmwareMaxImageBytes) {
        load.fault = ImageFault::TooLarge;
        return load;
    }

    const auto *data = reinterpret_cast<const std::uint8_t *>(file.constData());
    std::size_t at = 0; // position in the page buffer
    const std::size_t capacity = image.pages.size();
    // Each pass fills one 8-byte group. The buffer's capacity of 503 pages bounds the loop as
    // well, after the TooLarge check.
    for (qint64 left = image.imageBytes; left > 0 && at < capacity; left -= kScrambleGroup) {
        std::uint8_t group[kScrambleGroup];
        const int take = static_cast<int>(std::min<qint64>(left, kScrambleGroup));
        // In a short last group the missing positions copy the group's last real byte: with 3
        // bytes left, positions 3 to 7 take byte 2.
        for (int k = 0; k < kScrambleGroup; ++k)
            group[k] = data[offset + std::min(k, take - 1)];
        if (scrambled) {
            for (int k = 0; k < kScrambleGroup; ++k)
                group[k] ^= static_cast<std::uint8_t>(scrambleKey.at(k));
        }
        std::copy(group, group + kScrambleGroup, image.pages.begin() + static_cast<std::ptrdiff_t>(at));
        at += kScrambleGroup;
        offset += take;
    }
    // The page count rounds up: 513 data bytes fill 520 buffer bytes, which gives 2 pages.
    image.pageCount = static_cast<int>((at + kFirmwarePageSize - 1) / kFirmwarePageSize);
    return load;
}

ImageLoad LoadFirmwareImage(const QString &path, const QByteArray &scrambleKey)
{
    const bool scrambled = isScrambledFileName(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ImageLoad load;
        load.fault = ImageFault::CannotOpen;
        load.detail = file.errorString();
        return load;
    }
    // A file far larger than any image is refused without reading it whole.
    const qint64 limit = kFirmwareMaxImageBytes + (scrambled ? kFirmwareHeaderSize : 0);
    // Reading limit+1 bytes is enough to detect an oversize file without reading all of it.
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        ImageLoad load;
        load.fault = ImageFault::CannotOpen;
        load.detail = file.errorString();
        return load;
    }
    ImageLoad load = loadFirmwareBytes(bytes, scrambled, scrambleKey);
    // TooLarge reports the file's real data size, not the length of the bounded read.
    if (load.fault == ImageFault::TooLarge)
        load.image.imageBytes = file.size() - (scrambled ? kFirmwareHeaderSize : 0);
    return load;
}

HeaderRead readFirmwareHeader(const QString &path)
{
    HeaderRead result;
    result.scrambled = isScrambledFileName(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.opened = true;
    if (result.scrambled) {
        // Uses the same space-filled header as the load, so selection shows the same model text; a
        // plain file keeps an empty model.
        QByteArray header(kFirmwareHeaderSize, ' ');
        const QByteArray read = file.read(kFirmwareHeaderSize);
        header.replace(0, read.size(), read);
        result.model = headerModel(header);
    }
    return result;
}

FontLoad loadFontBytes(const QByteArray &file)
{
    FontLoad load;
    load.fileBytes = file.size();
    if (file.isEmpty()) {
        load.fault = ImageFault::Empty;
        return load;
    }
    // A file of exactly kFontMaxBytes bytes is accepted.
    if (file.size() > kFontMaxBytes) {
        load.fault = ImageFault::TooLarge;
        return load;
    }
    // Font memory past the file's data stays 0xFF.
    load.memory = QByteArray(kFontMaxBytes, char(0xFF));
    load.memory.replace(0, file.size(), file);
    return load;
}

FontLoad loadFontFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FontLoad load;
        load.fault = ImageFault::CannotOpen;
        load.detail = file.errorString();
        return load;
    }
    // The same one-past-the-limit read; for TooLarge, fileBytes is then taken from file.size().
    const QByteArray bytes = file.read(kFontMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        FontLoad load;
        load.fault = ImageFault::CannotOpen;
        load.detail = file.errorString();
        return load;
    }
    FontLoad load = loadFontBytes(bytes);
    if (load.fault == ImageFault::TooLarge)
        load.fileBytes = file.size();
    return load;
}

} // namespace q3l
