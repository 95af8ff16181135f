#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// JPEG encoding through libjpeg: `quality` 1..100, the accurate integer DCT, optionally progressive.
// False (with the library's message in `error`) when the picture cannot be encoded.
bool EncodeJpeg(const QImage& image, int quality, bool progressive, QByteArray& out, QString* error = nullptr);
// Encodes and writes the file in one piece (a failed write leaves no half file). False with the
// reason in `error` when the folder is missing, read-only or full.
bool SaveJpeg(const QImage& image, const QString& path, int quality, bool progressive, QString* error = nullptr);

} // namespace platform
