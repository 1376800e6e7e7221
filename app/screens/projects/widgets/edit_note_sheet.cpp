/*
 * Builds a form for a note's subject and text inside a bottom sheet and waits, as a coroutine, for
 * the sheet to close. Saving copies the fields into a shared holder and closes the sheet with
 * true; cancelling closes it with false. Once resumed, the coroutine looks at the sheet's result
 * and the holder and leaves the widgets alone.
 */
#include "screens/projects/widgets/edit_note_sheet.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/card_surface.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/secondary_button.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>

namespace kelvora {

namespace {} // namespace

// A missing title is treated as an empty one, so both end as none: "  Hearing " gives "Hearing", "
// " gives no value. The form is filled from this, so saving an untouched subject yields the
// trimmed title.
std::optional<QString> EditNoteSheet::_extractNoteTitle(const NoteModel &note) {
    const QString title = note.title.value_or(QString()).trimmed();
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

// `note` is a reference and is read only while the form is built, before the co_await; keep it so,
// because the caller's note may be gone when the coroutine resumes.
QCoro::Task<std::optional<EditNoteSheet::Edit>> EditNoteSheet::show(QWidget *context,
                                                                    const NoteModel &note) {
    auto *sheet = new BottomSheet;
    sheet->setObjectName(QStringLiteral("edit-note-sheet"));
    sheet->setMaxHeightFraction(0.9);
    auto *outer = new QWidget;
    auto *outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(12, 12, 12, 12);
    auto *card = new CardSurface({.outline = std::nullopt, .radius = 20}, outer);
    outerLayout->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *icon = new QLabel(card);
    icon->setTextFormat(Qt::PlainText);
    Themed::setIcon(icon, QStringLiteral("edit_note"), IconVariant::filled, &ColorScheme::primary,
                    22);
    row->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("ویرایش یادداشت"), card);
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppFonts::vazir(16, QFont::Bold));
    row->addWidget(title, 1);
    column->addLayout(row);
    column->addSpacing(16);

    auto *subject = new CustomTextField(QStringLiteral("موضوع یادداشت"), card);
    subject->setObjectName(QStringLiteral("edit-note-subject"));
    subject->setText(_extractNoteTitle(note).value_or(QString()));
    column->addWidget(subject);
    column->addSpacing(12);
    auto *text = new CustomTextField(QStringLiteral("متن یادداشت"), card);
    text->setObjectName(QStringLiteral("edit-note-text"));
    text->setLineCount(5, 8);
    text->setText(note.content);
    column->addWidget(text);
    column->addSpacing(16);

    // Filled in when "save" is pressed: the fields go with the sheet once it closes.
    auto edit = std::make_shared<std::optional<Edit>>();
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *save = new PrimaryButton(QStringLiteral("ذخیره"), {}, card);
    save->setObjectName(QStringLiteral("edit-note-save"));
    ShortcutBindings::bindButton(save);
    // The fields are read before close(true), since the result is taken up after closing. The
    // lambda shares ownership of `edit`, so the holder lives as long as either the handlers or the
    // coroutine need it.
    auto saveNote = [sheet, subject, text, edit] {
        *edit = Edit{subject->text(), text->text()};
        sheet->close(true);
    };
    save->setOnPressed(saveNote);
    // Return in the subject field saves just as the button does; the text field has no such
    // connection. With the sheet as context the connection ends with it.
    QObject::connect(subject, &CustomTextField::returnPressed, sheet, saveNote);
    auto *cancel = new SecondaryButton(QStringLiteral("انصراف"), {}, card);
    cancel->setObjectName(QStringLiteral("edit-note-cancel"));
    cancel->setOnPressed([sheet] { sheet->close(false); });
    buttons->addWidget(save, 1);
    buttons->addWidget(cancel, 1);
    column->addLayout(buttons);
    sheet->setContent(outer);

    const QVariant result = co_await BottomSheet::show(context, sheet);
    // The type is checked first, so a sheet closed with no result or one of another type counts as
    // cancelled. Emptied fields still come back as an Edit holding empty strings, not as none.
    if (result.typeId() == QMetaType::Bool && result.toBool() && edit->has_value())
        co_return **edit;
    co_return std::nullopt;
}

} // namespace kelvora
