#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

// Case documents for the preview's tests and benchmark: real PDFs written with QPdfWriter, and
// the broken ones a reader meets.
namespace SampleDocuments {

// An A4 PDF of `pages` pages at `path`, each with a heading "Page N" and some lines of text;
// false when it could not be written.
bool writePdf(const QString &path, int pages);
// A picture of `size` filled with `color`, as `format` ("png", "jpeg", ...).
QByteArray image(QSize size, const QColor &color, const char *format = "png");
// A PNG whose header announces `claimed` pixels (checksum and all) over the data of a small
// picture: what a decompression bomb looks like to the reader.
QByteArray pngClaiming(QSize claimed);
// A one-page PDF that asks for a password before it shows anything.
QByteArray lockedPdf();
// Writes `bytes` to `path`.
bool write(const QString &path, const QByteArray &bytes);

} // namespace SampleDocuments
