#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace kelvora {

// The three Material Icons typefaces embedded in the library.
enum class IconVariant { filled, outlined, round };

// Glyphs of the icon fonts, named by their ligatures, and painting them in a colour.
namespace MaterialIcons {

inline const QString arrowBack = QStringLiteral("arrow_back");
inline const QString arrowForward = QStringLiteral("arrow_forward");
inline const QString person = QStringLiteral("person");
inline const QString notifications = QStringLiteral("notifications");
inline const QString folder = QStringLiteral("folder");
inline const QString gavel = QStringLiteral("gavel");
inline const QString description = QStringLiteral("description");
inline const QString search = QStringLiteral("search");
inline const QString home = QStringLiteral("home");
inline const QString dashboard = QStringLiteral("dashboard");
inline const QString settings = QStringLiteral("settings");
inline const QString add = QStringLiteral("add");
inline const QString close = QStringLiteral("close");
inline const QString contentCopy = QStringLiteral("content_copy");
inline const QString info = QStringLiteral("info");
inline const QString deleteIcon = QStringLiteral("delete"); // "delete" is a C++ keyword
inline const QString share = QStringLiteral("share");
inline const QString uploadFile = QStringLiteral("upload_file");
inline const QString cameraAlt = QStringLiteral("camera_alt");
inline const QString photoLibrary = QStringLiteral("photo_library");
inline const QString edit = QStringLiteral("edit");
inline const QString check = QStringLiteral("check");
inline const QString expandMore = QStringLiteral("expand_more");
inline const QString chevronLeft = QStringLiteral("chevron_left");
inline const QString chevronRight = QStringLiteral("chevron_right");
inline const QString refresh = QStringLiteral("refresh");
inline const QString logout = QStringLiteral("logout");
inline const QString darkMode = QStringLiteral("dark_mode");
inline const QString lightMode = QStringLiteral("light_mode");
inline const QString phone = QStringLiteral("phone");
inline const QString help = QStringLiteral("help");
inline const QString event = QStringLiteral("event");
inline const QString note = QStringLiteral("note");
inline const QString questionAnswer = QStringLiteral("question_answer");
inline const QString article = QStringLiteral("article");
inline const QString menuBook = QStringLiteral("menu_book");

// Every glyph named above, for checks over the whole set.
KELVORA_APP_EXPORT QStringList allNames();

// Glyphs that point along the reading direction (back, forward, chevrons, log-out): drawn
// mirrored in a right-to-left layout so that "back" always points to the start side.
KELVORA_APP_EXPORT bool mirrorsInRightToLeft(const QString &name);

// Draws the glyph centred in `rect`, sized to the rect's smaller side.
KELVORA_APP_EXPORT void paint(QPainter &painter, const QRectF &rect, const QString &name,
                              IconVariant variant = IconVariant::filled,
                              const QColor &color = Qt::black,
                              Qt::LayoutDirection direction = QGuiApplication::layoutDirection());

// The glyph as a square image of `size` logical pixels at the screen's pixel ratio.
KELVORA_APP_EXPORT QPixmap pixmap(const QString &name, IconVariant variant, const QColor &color,
                                  int size);
KELVORA_APP_EXPORT QIcon icon(const QString &name, IconVariant variant, const QColor &color,
                              int size);

} // namespace MaterialIcons

} // namespace kelvora
