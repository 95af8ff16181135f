/*
 * Encodes a QImage as JPEG in memory with libjpeg and can write the result to a file in one step.
 * Errors inside libjpeg never return to the caller. They reach OnError, which stores the message
 * and longjmps back to the setjmp in EncodeJpeg, where the compressor and the output buffer are
 * freed. SaveJpeg encodes first and opens the file only when encoding succeeded.
 */
#include "platform/image/jpeg.h"

#include <QSaveFile>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace platform {
namespace {

struct ErrorManager {
    // pub must stay the first member, because OnError casts the library's jpeg_error_mgr pointer
    // back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

} // namespace

bool EncodeJpeg(const QImage& image, int quality, bool progressive, QByteArray& out, QString* error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("No picture to save");
        return false;
    }
    // RGB888 has three bytes per pixel in R, G, B order, which matches input_components and
    // JCS_RGB.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // setjmp returns nonzero only when OnError jumps back from one of the libjpeg calls below.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        if (error)
            *error = QString::fromLocal8Bit(err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates and grows buffer, which is released with free after its bytes are copied
    // into out.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are fed one at a time, straight from the converted image's scanlines.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return true;
}

bool SaveJpeg(const QImage& image, const QString& path, int quality, bool progressive, QString* error)
{
    QByteArray data;
    if (!EncodeJpeg(image, quality, progressive, data, error))
        return false;
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("Cannot save \"%1\": %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace platform
