/*
 * Builds the editor a user writes one case note in: a header, a chip naming the type, a scrolling
 * text field, and save and cancel buttons. The constructor does the assembly, and the type id it
 * gets picks the title, the field label and the chip, each with a fallback for an id it does not
 * know. The note text lives outside the widget: the field starts from the caller's string and
 * writes each change back to it, so the text outlasts the editor. Saving and cancelling are
 * callbacks handed to the buttons; the editor itself stores nothing and closes nothing.
 */
#include "screens/projects/widgets/add_note_section.h"

#include "configs/theme.h"
#include "utils/case_entry_type_catalog.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/icon_badge.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/secondary_button.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Plain text format keeps markup characters in a text literal instead of letting QLabel detect
// rich text. The colour goes to Themed as a scheme role, not as a fixed palette colour.
QLabel *styledLabel(const QString &text, const QFont &font, SchemeColor color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    Themed::setTextColor(label, std::move(color));
    return label;
}

// The chip of the selected type on the primary container colour.
class TypeChip : public QWidget {
public:
    TypeChip(const CaseEntryTypeInfo &type, QWidget *parent) : QWidget(parent), _type(type) {
        setObjectName(QStringLiteral("note-type-chip"));
        const QFontMetrics metrics(AppFonts::vazir(13, QFont::Bold));
        // Adds up left pad 12, icon 18, gap 6, label and right pad 14, so a label 60 wide gives a
        // chip 110 wide. The label must be measured in the font paintEvent uses, or it would be
        // cut off or sit loose. Height 34 centres the icon: 8 above, 18, 8 below.
        setFixedSize(12 + 18 + 6 + metrics.horizontalAdvance(_type.label) + 14, 34);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primaryContainer);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Mirrored by hand, since QPainter does not flip coordinates: in a chip 110 wide the icon
        // starts at 80 when right to left, leaving the same 12 at the right edge.
        const QRectF icon(rtl ? width() - 12 - 18 : 12, 8, 18, 18);
        MaterialIcons::paint(painter, icon, _type.icon,
                             _type.iconStyle == CaseEntryTypeInfo::IconStyle::round
                                 ? IconVariant::round
                                 : IconVariant::filled,
                             colors.onPrimaryContainer, layoutDirection());
        painter.setFont(AppFonts::vazir(13, QFont::Bold));
        painter.setPen(colors.onPrimaryContainer);
        // Keeps clear of the 36 the icon side takes (12 + 18 + 6). With a chip 110 wide that
        // leaves 74 for a label of 60, centred with 7 on each side.
        const QRectF label =
            rtl ? QRectF(0, 0, width() - 36, height()) : QRectF(36, 0, width() - 36, height());
        painter.drawText(label, Qt::AlignCenter, _type.label);
    }

private:
    CaseEntryTypeInfo _type;
};

// An id missing from the note types gets the catalogue's default type, so the chip has something
// to show. The result is a reference; TypeChip keeps its own copy.
const CaseEntryTypeInfo &noteTypeOf(int id) {
    for (const CaseEntryTypeInfo &type : CaseEntryTypeCatalog::noteTypes())
        if (type.id == id)
            return type;
    return CaseEntryTypeCatalog::defaultType();
}

} // namespace

// Ids 4 to 11 have their own title; any other id gets the general "new note" title. Static, so a
// title can be had without building an editor.
QString AddNoteSection::titleFor(int type) {
    switch (type) {
    case 4:
        return QStringLiteral("ثبت شرح جلسه دادگاه");
    case 5:
        return QStringLiteral("ثبت صحبت موکل");
    case 6:
        return QStringLiteral("ثبت ابلاغیه");
    case 7:
        return QStringLiteral("ثبت رأی یا قرار");
    case 8:
        return QStringLiteral("ثبت لایحه");
    case 9:
        return QStringLiteral("ثبت اقدام انجام‌شده");
    case 10:
        return QStringLiteral("ثبت اظهارات شاهد");
    case 11:
        return QStringLiteral("ثبت مکاتبه با طرف مقابل");
    default:
        return QStringLiteral("ثبت یادداشت جدید");
    }
}

// Must cover the same ids as titleFor: a type added to one switch alone would show its own title
// over the general field label, or the reverse.
QString AddNoteSection::fieldLabelFor(int type) {
    switch (type) {
    case 4:
        return QStringLiteral("متن شرح جلسه دادگاه");
    case 5:
        return QStringLiteral("متن صحبت موکل");
    case 6:
        return QStringLiteral("متن ابلاغیه");
    case 7:
        return QStringLiteral("متن رأی یا قرار");
    case 8:
        return QStringLiteral("متن لایحه");
    case 9:
        return QStringLiteral("شرح اقدام انجام‌شده");
    case 10:
        return QStringLiteral("متن اظهارات شاهد");
    case 11:
        return QStringLiteral("متن مکاتبه با طرف مقابل");
    default:
        return QStringLiteral("متن یادداشت");
    }
}

// `pendingText` must not be null, as it is read here, and must stay valid as long as the field can
// report changes, because the raw pointer is captured below.
AddNoteSection::AddNoteSection(int selectedType, QString *pendingText, std::function<void()> onSave,
                               std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent), _type(selectedType) {
    setObjectName(QStringLiteral("add-note-section-%1").arg(selectedType));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setLayoutDirection(Qt::RightToLeft); // always right to left
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    headerRow->addWidget(
        new IconBadge(QStringLiteral("note_add"), 40,
                      {IconBadge::tint(&ColorScheme::primary, 0.1), &ColorScheme::primary,
                       IconVariant::filled, 12, 9, std::nullopt},
                      header),
        0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = styledLabel(titleFor(selectedType), AppFonts::vazir(18, QFont::ExtraBold),
                              &ColorScheme::onSurface, header);
    title->setObjectName(QStringLiteral("add-note-title"));
    titles->addWidget(title);
    titles->addWidget(styledLabel(QStringLiteral("اطلاعات و توضیحات مهم پرونده را ثبت کنید"),
                                  AppFonts::vazir(13), &ColorScheme::onSurfaceVariant, header));
    headerRow->addLayout(titles, 1);
    column->addWidget(header);
    column->addSpacing(16);

    // Only the middle part scrolls. It takes the spare height, so in a low sheet the header and
    // the buttons stay in place while the chip and field scroll.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    auto *chipRow = new QHBoxLayout;
    chipRow->addWidget(new TypeChip(noteTypeOf(selectedType), body));
    // The stretch takes the rest of the row, which keeps the chip of fixed size at the leading
    // edge.
    chipRow->addStretch(1);
    bodyColumn->addLayout(chipRow);
    bodyColumn->addSpacing(12);
    _field = new CustomTextField(fieldLabelFor(selectedType), body);
    _field->setObjectName(QStringLiteral("add-note-text"));
    _field->setLineCount(10, 10);
    // Filled before the signal is connected, so loading the text does not write it straight back
    // to the caller's string.
    _field->setText(*pendingText);
    // Copies the text out on each change, not at save time, so the save callback and a later
    // editor find the current text in the string. With `this` as context, the connection ends with
    // the editor.
    connect(_field, &CustomTextField::textChanged, this,
            [this, pendingText] { *pendingText = _field->text(); });
    bodyColumn->addWidget(_field);
    bodyColumn->addSpacing(16);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    body->setAutoFillBackground(false); // the scroll area turns it on
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _save = new PrimaryButton(QStringLiteral("ذخیره"), QStringLiteral("save"), this);
    _save->setObjectName(QStringLiteral("add-note-save"));
    ShortcutBindings::bindButton(_save);
    _save->setOnPressed(std::move(onSave));
    _cancel = new SecondaryButton(QStringLiteral("انصراف"), MaterialIcons::close, this);
    _cancel->setObjectName(QStringLiteral("add-note-cancel"));
    _cancel->setOnPressed(std::move(onCancel));
    // Equal stretch gives both buttons the same width.
    buttons->addWidget(_save, 1);
    buttons->addWidget(_cancel, 1);
    column->addLayout(buttons);
}

void AddNoteSection::paintEvent(QPaintEvent *) {
    const ColorScheme &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.outlineVariant, 0.5));
    // A pen 0.5 wide centred at y 0.25 covers 0 to 0.5, so no part of the line is cut off at the
    // widget's top edge.
    painter.drawLine(QPointF(28, 0.25), QPointF(width() - 28, 0.25)); // hairline top border
}

} // namespace kelvora
