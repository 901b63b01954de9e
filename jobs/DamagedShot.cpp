#include "jobs/DamagedShot.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg's handler: a fatal error, or a warning that the data is damaged,
// ends the decoding by a jump back to the check.
struct JpegCheckErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool damaged = false;
    char message[JMSG_LENGTH_MAX] = {};
};

// The warnings with which libjpeg says that the picture's data did not
// decode as written ("Corrupt JPEG data: ..." and "Premature end of JPEG
// file"); it goes on with gray or repeated blocks after each of them. Bytes
// left over before a marker once a scan has begun mean that the scan ended
// early, decoded from a wrong bit on; before the first scan they are only
// a broken header segment that the decoder steps over.
bool isDamageWarning(j_common_ptr info)
{
    switch (info->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
        return reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > 0;
    case JWRN_HIT_MARKER:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void stopOnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegCheckErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void stopOnDamage(j_common_ptr info, int level)
{
    if (level >= 0 || !isDamageWarning(info))
        return; // trace messages, and warnings about anything but the data
    auto* errors = reinterpret_cast<JpegCheckErrors*>(info->err);
    errors->damaged = true;
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// The bytes of a file one after another, read in blocks.
class ByteStream {
public:
    explicit ByteStream(QFile& file) : file_(file) {}

    bool next(uint8_t& byte)
    {
        if (at_ == block_.size()) {
            block_ = file_.read(1 << 16);
            at_ = 0;
            if (block_.isEmpty())
                return false;
        }
        byte = uint8_t(block_.at(at_++));
        return true;
    }
    // Passes over `count` bytes; false when the file ends first.
    bool skip(qint64 count)
    {
        const qint64 buffered = std::min<qint64>(count, block_.size() - at_);
        at_ += int(buffered);
        count -= buffered;
        if (count == 0)
            return true;
        const qint64 to = file_.pos() + count;
        return to <= file_.size() && file_.seek(to);
    }

private:
    QFile& file_;
    QByteArray block_;
    int at_ = 0;
};

uint32_t littleEndian(const QByteArray& bytes, int at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uint8_t(bytes.at(at + i));
    return value;
}

uint32_t bigEndian32(const QByteArray& bytes, int at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | uint8_t(bytes.at(at + i));
    return value;
}

// True when `rows` rows of `rowBytes` bytes do not fit into `available` bytes;
// no product is formed, so no size a header declares overflows.
bool rowsExceed(int64_t rows, int64_t rowBytes, int64_t available)
{
    return available < 0 || (rowBytes > 0 && rows > available / rowBytes);
}

// Run-length-coded BMP data from the stream's position: pairs of a count and
// a value, or after a count of 0 an escape (end of line, end of picture, a
// move, or a run of literal pixels padded to an even length). Whole when it
// reaches its end code or the last row is filled; cut short when the file
// ends before that.
bool bmpRunsCutShort(ByteStream& data, int64_t width, int64_t rows, bool fourBits)
{
    int64_t x = 0, y = 0;
    const auto complete = [&] { return y >= rows || (y == rows - 1 && x >= width); };
    for (;;) {
        if (y >= rows)
            return false;
        uint8_t count = 0, value = 0;
        if (!data.next(count) || !data.next(value))
            return !complete();
        if (count > 0) {
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of picture
            return false;
        case 2: { // move right and up
            uint8_t dx = 0, dy = 0;
            if (!data.next(dx) || !data.next(dy))
                return !complete();
            x += dx;
            y += dy;
            break;
        }
        default: { // `value` pixels as they are
            int64_t bytes = fourBits ? (value + 1) / 2 : value;
            bytes += bytes & 1;
            if (!data.skip(bytes))
                return true;
            x += value;
            break;
        }
        }
    }
}

// File header (14 bytes: "BM", size, two reserved words, the pixel data's
// offset), then the information header: 12 bytes of 16-bit width, height,
// planes and bits in the oldest form, else at least 40 with 32-bit signed
// width and height (negative: rows top down), bits at 28, compression at 30.
bool bmpCutShort(QFile& file)
{
    const QByteArray head = file.read(54);
    if (!head.startsWith("BM"))
        return false;
    if (head.size() < 18)
        return true;
    const int64_t size = file.size();
    const int64_t offset = littleEndian(head, 10, 4);
    const int64_t infoSize = littleEndian(head, 14, 4);
    int64_t width = 0, height = 0;
    int bits = 0;
    uint32_t compression = 0;
    if (infoSize == 12) {
        if (head.size() < 26)
            return true;
        width = littleEndian(head, 18, 2);
        height = littleEndian(head, 20, 2);
        bits = int(littleEndian(head, 24, 2));
    } else if (infoSize >= 40) {
        if (head.size() < 54)
            return true;
        width = int32_t(littleEndian(head, 18, 4));
        height = int32_t(littleEndian(head, 22, 4));
        bits = int(littleEndian(head, 28, 2));
        compression = littleEndian(head, 30, 4);
        // The OS/2 header of 64 bytes gives codes 3 and 4 other meanings.
        if (infoSize == 64 && compression > 2)
            return false;
    } else {
        return false;
    }
    if (width <= 0 || height == 0)
        return false;
    const int64_t rows = height < 0 ? -height : height;
    // The data begins at its offset; an offset inside the headers (which the
    // decoder then passes over) only lowers what is asked of the file.
    const int64_t start = std::max(offset, 14 + infoSize);
    enum : uint32_t { kRgb = 0, kRunLength8 = 1, kRunLength4 = 2, kBitFields = 3, kAlphaBitFields = 6 };
    switch (compression) {
    case kRgb:
    case kBitFields:
    case kAlphaBitFields: {
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return false;
        const int64_t rowBytes = (width * bits + 31) / 32 * 4;
        return rowsExceed(rows, rowBytes, size - start);
    }
    case kRunLength8:
    case kRunLength4: {
        if (start >= size || !file.seek(start))
            return true;
        ByteStream data(file);
        return bmpRunsCutShort(data, width, rows, compression == kRunLength4);
    }
    default:
        return false;
    }
}

// Signature, then the IHDR chunk: width and height (32-bit, big-endian),
// bits per sample, colour type. A row is a filter byte and its samples.
bool pngCutShort(QFile& file)
{
    const QByteArray head = file.read(29);
    if (!head.startsWith("\x89PNG\r\n\x1a\n"))
        return false;
    if (head.size() < 29)
        return true;
    if (head.mid(12, 4) != "IHDR")
        return false;
    const int64_t width = bigEndian32(head, 16), height = bigEndian32(head, 20);
    const int depth = uint8_t(head.at(24));
    int samples = 0;
    switch (uint8_t(head.at(25))) {
    case 0: samples = 1; break; // gray
    case 2: samples = 3; break; // RGB
    case 3: samples = 1; break; // palette
    case 4: samples = 2; break; // gray and alpha
    case 6: samples = 4; break; // RGB and alpha
    default: return false;
    }
    // Interlaced rows need more bytes than these, never fewer.
    const int64_t rowBytes = 1 + (width * samples * depth + 7) / 8;
    constexpr int64_t kDeflateUtmostRatio = 1032;
    return rowsExceed(height, rowBytes, file.size() * kDeflateUtmostRatio);
}

// Passes over data blocks (a length byte, then that many bytes) up to the
// empty block that ends them; false when the file ends first.
bool skipGifBlocks(ByteStream& data)
{
    for (uint8_t length = 0;;) {
        if (!data.next(length))
            return false;
        if (length == 0)
            return true;
        if (!data.skip(length))
            return false;
    }
}

// Header and screen descriptor (13 bytes, a colour table after it when its
// flag is set), then extensions (0x21, a label, data blocks) up to the first
// picture (0x2C, 9 bytes of descriptor, its own colour table when flagged,
// the code size, data blocks).
bool gifCutShort(QFile& file)
{
    const QByteArray head = file.read(13);
    if (!head.startsWith("GIF87a") && !head.startsWith("GIF89a"))
        return false;
    if (head.size() < 13)
        return true;
    const auto tableBytes = [](uint8_t flags) { return (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0; };
    ByteStream data(file);
    if (!data.skip(tableBytes(uint8_t(head.at(10)))))
        return true;
    for (uint8_t introducer = 0;;) {
        if (!data.next(introducer))
            return true;
        if (introducer == 0x21) {
            uint8_t label = 0;
            if (!data.next(label) || !skipGifBlocks(data))
                return true;
        } else if (introducer == 0x2C) {
            uint8_t flags = 0, codeSize = 0;
            if (!data.skip(8) || !data.next(flags) || !data.skip(tableBytes(flags)) || !data.next(codeSize))
                return true;
            return !skipGifBlocks(data);
        } else {
            return false; // the end, or something the decoder refuses itself
        }
    }
}

// Reserved word 0, type 1 (icon) or 2 (cursor), count; then 16-byte entries
// whose last two words are the image's size and offset.
bool icoCutShort(QFile& file)
{
    const QByteArray head = file.read(22);
    if (head.size() < 6 || littleEndian(head, 0, 2) != 0 || littleEndian(head, 4, 2) == 0)
        return false;
    const uint32_t type = littleEndian(head, 2, 2);
    if (type != 1 && type != 2)
        return false;
    if (head.size() < 22)
        return true;
    const int64_t bytes = littleEndian(head, 14, 4), offset = littleEndian(head, 18, 4);
    return offset + bytes > file.size();
}

struct FileCloser {
    void operator()(std::FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};

} // namespace

QString damagedShotProblem()
{
    return QCoreApplication::translate("ImageLoading", "the file is damaged or cut short");
}

JpegData jpegData(const QString& path)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file)
        return JpegData::NotDecoded;
    jpeg_decompress_struct info{};
    JpegCheckErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = stopOnError;
    errors.manager.emit_message = stopOnDamage;
    // Only plain data lives across the jump: the row buffer belongs to libjpeg.
    if (setjmp(errors.jump)) {
        qDebug("JPEG %s: %s", errors.damaged ? "data damaged" : "not decoded", errors.message);
        jpeg_destroy_decompress(&info);
        return errors.damaged ? JpegData::Damaged : JpegData::NotDecoded;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file.get());
    jpeg_read_header(&info, TRUE);
    // The smallest output: every coefficient is still decoded, little else is done.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return JpegData::Whole;
}

bool pictureDataCutShort(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray magic = file.peek(4);
    bool cut = false;
    if (magic.startsWith("BM"))
        cut = bmpCutShort(file);
    else if (magic.startsWith("\x89PNG"))
        cut = pngCutShort(file);
    else if (magic.startsWith("GIF8"))
        cut = gifCutShort(file);
    else if (magic.startsWith(QByteArray("\0\0", 2)))
        cut = icoCutShort(file);
    if (cut)
        qDebug() << "picture data cut short:" << path;
    return cut;
}
