/*
 * Builds the list of shortcuts, finds the row a key press belongs to, and writes key names for
 * display. rows() makes a fresh list on each call; find() walks such a list in order and asks
 * matches() about every key of a row until one fits. Because the first fit wins, two rows sharing
 * a key would hide the later one. keyText() is plainKeyText() wrapped in direction marks.
 */
#include "utils/shortcut_table.h"

namespace kelvora {

namespace {

// An isolate opened with the first mark lasts until the second, so keyText must add both.
constexpr QChar leftToRightIsolate(0x2066);
constexpr QChar popDirectionalIsolate(0x2069);

QKeySequence keys(QKeyCombination combination) {
    return QKeySequence(combination);
}

} // namespace

QList<ShortcutRow> ShortcutTable::rows(const QStringList &sectionLabels) {
    using A = ShortcutAction;
    using G = ShortcutGroup;
    QList<ShortcutRow> table;
    // The key code is counted up from Key_1, so index 0 is Ctrl+1 and index 8 is Ctrl+9. Index 9
    // would run past the digit keys, hence the limit.
    for (int index = 0; index < sectionLabels.size() && index < 9; ++index)
        table.append({A::showSection,
                      index,
                      {keys(Qt::CTRL | Qt::Key(Qt::Key_1 + index))},
                      QStringLiteral("رفتن به بخش «%1»").arg(sectionLabels.at(index)),
                      G::navigation});
    // The trailing false is wiredByTable; rows that omit it take the default, true. The values are
    // positional, so they must follow the field order of ShortcutRow.
    table.append({A::back,
                  -1,
                  {keys(Qt::ALT | Qt::Key_Left)},
                  QStringLiteral("بازگشت به صفحهٔ قبل"),
                  G::navigation,
                  false});
    table.append({A::openPalette,
                  -1,
                  {keys(Qt::CTRL | Qt::Key_K)},
                  QStringLiteral("جستجو در همه‌چیز و فرمان‌ها"),
                  G::navigation});

    table.append({A::newCase,
                  -1,
                  {keys(Qt::CTRL | Qt::Key_N)},
                  QStringLiteral("ایجاد پروندهٔ جدید"),
                  G::cases});
    table.append({A::askQuestion,
                  -1,
                  {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Q)},
                  QStringLiteral("طرح سؤال دربارهٔ پرونده"),
                  G::cases});
    table.append({A::requestBrief,
                  -1,
                  {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_B)},
                  QStringLiteral("درخواست لایحه برای پرونده"),
                  G::cases});
    // Differs from the newCase row by Shift alone, which works because matches() compares
    // modifiers exactly.
    table.append({A::addNote,
                  -1,
                  {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
                  QStringLiteral("افزودن یادداشت به پرونده"),
                  G::cases});
    table.append(
        {A::editCase, -1, {keys(Qt::CTRL | Qt::Key_E)}, QStringLiteral("ویرایش پرونده"), G::cases});
    table.append({A::print,
                  -1,
                  {keys(Qt::CTRL | Qt::Key_P)},
                  QStringLiteral("چاپ پاسخ یا لایحه"),
                  G::cases});

    // Qt gives the main key and the keypad's key different codes, Key_Return and Key_Enter, so
    // both are listed. plainKeyText() writes either as "Ctrl+Enter".
    table.append({A::submit,
                  -1,
                  {keys(Qt::CTRL | Qt::Key_Return), keys(Qt::CTRL | Qt::Key_Enter)},
                  QStringLiteral("ثبت فرم یا برگه"),
                  G::forms});
    table.append({A::close,
                  -1,
                  {keys(Qt::Key_Escape)},
                  QStringLiteral("بستن پنجره، برگه یا صفحه"),
                  G::forms,
                  false});

    table.append({A::findInList,
                  -1,
                  {keys(Qt::CTRL | Qt::Key_F)},
                  QStringLiteral("جستجو در فهرست"),
                  G::general});
    table.append({A::refresh,
                  -1,
                  {keys(Qt::Key_F5)},
                  QStringLiteral("به‌روزرسانی فهرست"),
                  G::general,
                  false});
    table.append({A::showHelp,
                  -1,
                  {keys(Qt::Key_F1), keys(Qt::CTRL | Qt::Key_Slash)},
                  showHelpLabel(),
                  G::general});
    return table;
}

// A new group has to be added here as well as in groupTitle(), or it has no place in this order.
QList<ShortcutGroup> ShortcutTable::groups() {
    return {ShortcutGroup::navigation, ShortcutGroup::cases, ShortcutGroup::forms,
            ShortcutGroup::general};
}

QString ShortcutTable::groupTitle(ShortcutGroup group) {
    switch (group) {
    case ShortcutGroup::navigation:
        return QStringLiteral("جابه‌جایی");
    case ShortcutGroup::cases:
        return QStringLiteral("پرونده‌ها");
    case ShortcutGroup::forms:
        return QStringLiteral("فرم‌ها و پنجره‌ها");
    case ShortcutGroup::general:
        return QStringLiteral("عمومی");
    }
    return {};
}

bool ShortcutTable::matches(const QKeySequence &sequence, int key,
                            Qt::KeyboardModifiers modifiers) {
    // An empty sequence has no first key to read, and one of several chords cannot be decided from
    // a single press.
    if (sequence.count() != 1)
        return false;
    const QKeyCombination wanted = sequence[0];
    // Modifiers outside this mask are dropped from the press, but those inside must be equal: Ctrl
    // with the keypad's Enter arrives with KeypadModifier, which goes, leaving Ctrl, while
    // Ctrl+Shift+K does not match Ctrl+K.
    const Qt::KeyboardModifiers mask =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return wanted.key() == Qt::Key(key) && (modifiers & mask) == wanted.keyboardModifiers();
}

// The result points into `rows`, so it holds only while that list lives unchanged; do not keep it
// from a temporary list.
const ShortcutRow *ShortcutTable::find(const QList<ShortcutRow> &rows, int key,
                                       Qt::KeyboardModifiers modifiers) {
    for (const ShortcutRow &row : rows)
        for (const QKeySequence &sequence : row.keys)
            if (matches(sequence, key, modifiers))
                return &row;
    return nullptr;
}

QString ShortcutTable::plainKeyText(const QKeySequence &sequence) {
    // PortableText gives the same untranslated names on every platform, which the replacements
    // below rely on.
    QString text = sequence.toString(QKeySequence::PortableText);
    // The keypad's and the main Enter are one key to the user.
    text.replace(QStringLiteral("Return"), QStringLiteral("Enter"));
    text.replace(QStringLiteral("Esc"), QStringLiteral("Escape"));
    return text;
}

QString ShortcutTable::keyText(const QKeySequence &sequence) {
    return leftToRightIsolate + plainKeyText(sequence) + popDirectionalIsolate;
}

} // namespace kelvora
