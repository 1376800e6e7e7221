/*
 * Turns arbitrary names into single local file names, and judges extensions and paths. Cleaning
 * works on code points, so a surrogate pair is kept or cut as a whole: it takes the part after the
 * last separator, filters characters, trims the ends, limits the UTF-8 length and finally marks
 * device names. Choosing a local name starts from that cleaned form and then keeps, strips or adds
 * an extension according to the MIME type and the allowed list. Whatever is rebuilt on the way is
 * cleaned again, since a changed ending can break the length or device-name rules.
 */
#include "utils/safe_file_name.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMimeDatabase>
#include <QSet>

namespace kelvora {

namespace {

bool isSeparator(char32_t c) {
    // Both slashes count on every platform, so a Windows path is also cut to its last part on
    // Linux.
    return c == U'/' || c == U'\\';
}

// Characters that are invisible or reorder what is shown: a name must look like what it is.
// The zero-width non-joiner and joiner stay: Persian words need them.
bool isDropped(char32_t c) {
    // Covers the control characters below the space, DELETE, and the second control block up to
    // 0x9F.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    switch (c) {
    case 0x00AD: // soft hyphen
    case 0x061C: // Arabic letter mark
    case 0x180E:
    case 0x200B:
    case 0x200E:
    case 0x200F:
    case 0x2028:
    case 0x2029:
    case 0xFEFF:
    case 0xFFFE:
    case 0xFFFF:
        return true;
    default:
        break;
    }
    // These ranges hold the directional embeddings and overrides, invisible operators and
    // directional isolates, annotation marks, noncharacters, and everything from the tag
    // characters upwards.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
           (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xE0000;
}

bool isForbiddenOnWindows(char32_t c) {
    return c == U'<' || c == U'>' || c == U':' || c == U'"' || c == U'|' || c == U'?' || c == U'*';
}

bool isBlank(char32_t c) {
    return c == U' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code points of `text`; unpaired surrogates are left out.
QList<char32_t> codePoints(const QString &text) {
    QList<char32_t> points;
    points.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                points.append(QChar::surrogateToUcs4(c, text.at(i + 1)));
                // Steps over the low half, which has just been used as part of the pair.
                ++i;
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        points.append(c.unicode());
    }
    return points;
}

QString fromPoints(const QList<char32_t> &points) {
    return QString::fromUcs4(points.constData(), points.size());
}

int utf8Length(char32_t c) {
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (c < 0x10000)
        return 3;
    return 4;
}

int utf8Length(const QList<char32_t> &points) {
    int bytes = 0;
    for (char32_t c : points)
        bytes += utf8Length(c);
    return bytes;
}

// Drops blanks at both ends and dots at both ends, in any mix ("  .. . ").
void trimEnds(QList<char32_t> &points) {
    // Windows ignores trailing dots and blanks, and a leading dot hides a file on Unix systems. A
    // name made only of these, such as "..", ends up empty, and the caller has to handle that.
    while (!points.isEmpty() && (isBlank(points.last()) || points.last() == U'.'))
        points.removeLast();
    while (!points.isEmpty() && (isBlank(points.first()) || points.first() == U'.'))
        points.removeFirst();
}

void truncateTo(QList<char32_t> &points, int maxBytes) {
    // Removes whole code points, so no UTF-8 sequence is split. With a limit of 5 bytes, three
    // Persian letters of 2 bytes each become two, or 4 bytes.
    while (!points.isEmpty() && utf8Length(points) > maxBytes)
        points.removeLast();
}

// Windows opens a device for these whatever the extension, and ignores trailing blanks.
bool isReservedDeviceName(const QList<char32_t> &points) {
    // The first dot ends the stem, not the last: "con.tar.gz" still refers to the device CON.
    qsizetype end = points.indexOf(U'.');
    if (end < 0)
        end = points.size();
    while (end > 0 && isBlank(points.at(end - 1)))
        --end;
    const QString stem = fromPoints(points.mid(0, end)).toUpper();
    static const QStringList plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (plain.contains(stem))
        return true;
    // Exactly one character may follow the prefix, so "COM1" is reserved and "COM10" is not.
    if (stem.size() == 4 &&
        (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))) {
        const QChar last = stem.at(3);
        // Windows also reserves the superscript digits 1 to 3.
        return (last >= u'0' && last <= u'9') || last == QChar(0x00B9) || last == QChar(0x00B2) ||
               last == QChar(0x00B3);
    }
    return false;
}

void boundLength(QList<char32_t> &points, int maxBytes) {
    if (utf8Length(points) <= maxBytes)
        return;
    const qsizetype dot = points.lastIndexOf(U'.');
    const qsizetype extensionLength = dot < 0 ? 0 : points.size() - dot - 1;
    // The extension is kept only when something precedes its dot and it is short enough; a long
    // tail after a dot is treated as ordinary text.
    if (dot > 0 && extensionLength > 0 && extensionLength <= SafeFileName::maxExtensionLength) {
        const QList<char32_t> extension = points.mid(dot);
        QList<char32_t> stem = points.mid(0, dot);
        // The extension's bytes include its dot: with a limit of 100, ".pdf" takes 4 and leaves 96
        // for the stem.
        truncateTo(stem, maxBytes - utf8Length(extension));
        trimEnds(stem);
        if (!stem.isEmpty()) {
            points = stem + extension;
            return;
        }
    }
    // Without a usable extension, or with no stem left beside it, the name is cut from its end as
    // a whole.
    truncateTo(points, maxBytes);
    trimEnds(points);
}

} // namespace

QString SafeFileName::sanitize(const QString &name) {
    QList<char32_t> points = codePoints(name);
    // Searches from the end for the last separator: "a/b\c.txt" gives "c.txt". A name that ends in
    // a separator leaves nothing and gets the fallback name.
    for (qsizetype i = points.size() - 1; i >= 0; --i) {
        if (isSeparator(points.at(i))) {
            points = points.mid(i + 1);
            break;
        }
    }
    QList<char32_t> kept;
    kept.reserve(points.size());
    for (char32_t c : points) {
        if (isDropped(c))
            continue;
        kept.append(isForbiddenOnWindows(c) ? char32_t(U'_') : c);
    }
    trimEnds(kept);
    // One byte is kept back for the "_" a device name gets.
    boundLength(kept, maxUtf8Bytes - 1);
    if (kept.isEmpty())
        return fallbackName();
    // Comes last because trimming and cutting can expose a device name: "..con" is trimmed to
    // "con" and then becomes "_con".
    if (isReservedDeviceName(kept))
        kept.prepend(U'_');
    return fromPoints(kept);
}

bool SafeFileName::isInside(const QString &folder, const QString &path) {
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // Cleaning resolves "." and ".." by text alone, so both paths are compared without following
    // symbolic links.
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The closing slash stops "/data/ab" from counting as inside "/data/a". The root already ends
    // in one and must not get a second.
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    if (!full.startsWith(prefix) || full.size() == prefix.size())
        return false;
    // Only direct children count: for "/data/a", the path "/data/a/x" passes and "/data/a/b/x"
    // does not.
    return !full.mid(prefix.size()).contains(u'/');
}

namespace {

// The final extension in lower case, without its dot; empty when there is none.
QString finalExtension(const QString &fileName) {
    QString name = fileName;
    // Trailing dots and spaces are skipped, so "a.exe. " still yields "exe".
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace()))
        name.chop(1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype slash = qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    // A dot before the last separator belongs to a folder: "a.b/c" has no extension.
    if (dot < 0 || dot <= slash)
        return QString();
    return name.mid(dot + 1).toLower();
}

QString withoutFinalExtension(const QString &fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot in first position is not an extension here, so ".profile" stays whole.
    return dot > 0 ? fileName.left(dot) : fileName;
}

} // namespace

bool SafeFileName::isExecutable(const QString &fileName) {
    // Windows runs, installs, links or scripts these; the rest are their counterparts on the
    // other desktops (scripts, launchers, packages, disk images, application bundles).
    static const QSet<QString> executable = {
        "exe",         "com",        "bat",         "cmd",        "scr",        "pif",
        "msi",         "msp",        "mst",         "cpl",        "hta",        "jar",
        "js",          "jse",        "vbs",         "vbe",        "vb",         "wsf",
        "wsh",         "ws",         "wsc",         "ps1",        "ps1xml",     "ps2",
        "ps2xml",      "psc1",       "psc2",        "psm1",       "psd1",       "msh",
        "msh1",        "msh2",       "mshxml",      "lnk",        "url",        "scf",
        "reg",         "inf",        "application", "appref-ms",  "gadget",     "msc",
        "dll",         "sys",        "drv",         "ocx",        "sct",        "chm",
        "hlp",         "shs",        "shb",         "xbap",       "library-ms", "settingcontent-ms",
        "appx",        "appxbundle", "msix",        "msixbundle", "diagcab",    "iso",
        "img",         "vhd",        "vhdx",        "cab",        "xll",        "xlam",
        "wll",         "ade",        "adp",         "mde",        "mda",        "ins",
        "isp",         "crt",        "cer",         "der",        "sh",         "bash",
        "zsh",         "csh",        "ksh",         "fish",       "command",    "desktop",
        "run",         "bin",        "appimage",    "flatpakref", "snap",       "deb",
        "rpm",         "py",         "pyw",         "pyc",        "pl",         "rb",
        "php",         "so",         "elf",         "out",        "app",        "pkg",
        "mpkg",        "dmg",        "workflow",    "action",     "terminal",   "scpt",
        "applescript", "tool"};
    return executable.contains(finalExtension(fileName));
}

QString SafeFileName::localName(const QString &name, const QString &mimeType,
                                const QStringList &allowedExtensions) {
    const QString safe = sanitize(name);
    const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForName(mimeType.trimmed().toLower());
    const bool typeSaysNothing =
        !type.isValid() || type.name() == QLatin1String("application/octet-stream");
    const auto qualifies = [&](const QString &extension) {
        // The executable check outranks the allowed list: listing "exe" there does not make it
        // qualify. The "x." prefix gives the check a complete file name.
        if (extension.isEmpty() || isExecutable(QStringLiteral("x.") + extension) ||
            !allowedExtensions.contains(extension, Qt::CaseInsensitive))
            return false;
        if (typeSaysNothing)
            return true;
        if (type.suffixes().contains(extension, Qt::CaseInsensitive))
            return true;
        // Also accepts an extension whose type is a specialisation of the declared one, such as
        // "csv" for text/plain.
        return mimes
            .mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension)
            .inherits(type.name());
    };
    if (qualifies(finalExtension(safe)))
        return safe;
    // Looks behind one unsuitable extension: "report.pdf.exe" becomes "report.pdf", which is
    // returned if "pdf" is allowed and fits the type.
    const QString base = finalExtension(safe).isEmpty() ? safe : withoutFinalExtension(safe);
    if (qualifies(finalExtension(base)))
        return sanitize(base);
    // Takes the extension from the type when the name offers none that fits: "scan" with image/png
    // becomes "scan.png" if "png" is allowed.
    if (!typeSaysNothing && qualifies(type.preferredSuffix()))
        return sanitize(base + u'.' + type.preferredSuffix());
    // No extension at all rather than one that would decide how the system treats the file.
    QString stem = sanitize(base);
    // Strips executable extensions one by one: "a.js.exe" arrives here as "a.js" and leaves as
    // "a".
    while (!finalExtension(stem).isEmpty() && !qualifies(finalExtension(stem)) &&
           isExecutable(stem))
        stem = sanitize(withoutFinalExtension(stem));
    return stem;
}

} // namespace kelvora
