#include "widgets/general/jalali_date_picker.h"

#include "utils/jalali_date_utils.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/dialog_action_button.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QString persianNumber(int value) {
    return JalaliDateUtils::toPersianDigits(QString::number(value));
}

// Puts the entries in `values` into `field` with `current` selected, without signalling.
void fill(QComboBox *field, const QList<int> &values, const std::function<QString(int)> &label,
          int current) {
    const QSignalBlocker blocker(field);
    field->clear();
    for (const int value : values)
        field->addItem(label(value), value);
    field->setCurrentIndex(std::max(0, int(values.indexOf(current))));
}

} // namespace

JalaliDatePickerDialog::JalaliDatePickerDialog(const QDateTime &firstDate,
                                               const QDateTime &initialDate,
                                               const QDateTime &lastDate, QWidget *parent)
    : Dialog(parent), _state(firstDate, initialDate, lastDate), _fields(new QWidget),
      _grid(new QGridLayout(_fields)), _year(new QComboBox), _month(new QComboBox),
      _day(new QComboBox) {
    setObjectName(QStringLiteral("jalali-date-picker"));
    setTitle(QStringLiteral("انتخاب تاریخ"));
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(fieldGap);
    _grid->setVerticalSpacing(rowGap);

    const std::pair<QComboBox *, QString> fields[] = {{_year, QStringLiteral("سال")},
                                                      {_month, QStringLiteral("ماه")},
                                                      {_day, QStringLiteral("روز")}};
    const QString names[] = {QStringLiteral("jalali-year"), QStringLiteral("jalali-month"),
                             QStringLiteral("jalali-day")};
    int i = 0;
    for (const auto &[field, caption] : fields) {
        field->setObjectName(names[i++]);
        field->setAccessibleName(caption);
        field->setMinimumHeight(44);
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        field->setMaxVisibleItems(12);
        // As wide as the longest entry (a year or day needs far less than a month's name), so
        // the three fit side by side within the one-row width.
        field->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        auto *cell = new QWidget;
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(4);
        auto *label = new QLabel(caption, cell);
        label->setTextFormat(Qt::PlainText);
        label->setFont(AppFonts::vazir(12));
        label->setBuddy(field);
        cellLayout->addWidget(label);
        cellLayout->addWidget(field);
        _cells.append(cell);
    }
    setBody(_fields);

    connect(_year, &QComboBox::activated, this, [this](int index) {
        _state.chooseYear(_year->itemData(index).toInt());
        _rebuild();
    });
    connect(_month, &QComboBox::activated, this, [this](int index) {
        _state.chooseMonth(_month->itemData(index).toInt());
        _rebuild();
    });
    connect(_day, &QComboBox::activated, this, [this](int index) {
        _state.chooseDay(_day->itemData(index).toInt());
        _rebuild();
    });

    auto *cancel = new DialogActionButton(QStringLiteral("انصراف"), DialogActionButton::Kind::text);
    cancel->setObjectName(QStringLiteral("jalali-date-cancel"));
    auto *confirm =
        new DialogActionButton(QStringLiteral("تأیید"), DialogActionButton::Kind::filled);
    confirm->setObjectName(QStringLiteral("jalali-date-confirm"));
    // The date is read when the button is pressed: this runs before the dialog's own
    // handler, whose fixed result then no longer counts.
    connect(confirm, &QAbstractButton::clicked, this, [this] { close(_state.confirmedDate()); });
    addActionButton(cancel, QVariant());
    addActionButton(confirm, QVariant());

    _arrange(oneRowFrom);
    _rebuild();
}

void JalaliDatePickerDialog::_rebuild() {
    if (_rebuilding)
        return;
    _rebuilding = true;
    const JalaliDate selected = _state.selection();
    fill(_year, _state.yearChoices(), persianNumber, selected.year());
    QList<int> months;
    for (int month = 1; month <= 12; ++month)
        months.append(month);
    fill(
        _month, months, [](int month) { return JalaliDateUtils::monthName(month); },
        selected.month());
    fill(_day, _state.dayChoices(), persianNumber, selected.day());
    _rebuilding = false;
}

void JalaliDatePickerDialog::_arrange(int contentWidth) {
    const bool oneRow = contentWidth >= oneRowFrom;
    if (oneRow == _oneRow && _grid->count() > 0)
        return;
    _oneRow = oneRow;
    for (QWidget *cell : std::as_const(_cells))
        _grid->removeWidget(cell);
    // One row of three equal cells, or one cell under another taking the whole width.
    for (int i = 0; i < 3; ++i)
        _grid->addWidget(_cells[i], oneRow ? 0 : i, oneRow ? i : 0);
    for (int column = 0; column < 3; ++column)
        _grid->setColumnStretch(column, oneRow || column == 0 ? 1 : 0);
}

void JalaliDatePickerDialog::resizeEvent(QResizeEvent *event) {
    Dialog::resizeEvent(event);
    _arrange(event->size().width() - 2 * padding);
}

QCoro::Task<std::optional<QDateTime>> showJalaliDatePicker(QWidget *context, QDateTime firstDate,
                                                           QDateTime initialDate,
                                                           QDateTime lastDate) {
    auto *dialog = new JalaliDatePickerDialog(firstDate, initialDate, lastDate);
    const QVariant result = co_await Dialog::show(context, dialog);
    if (!result.isValid() || result.typeId() != QMetaType::QDateTime)
        co_return std::nullopt;
    co_return result.toDateTime();
}

} // namespace kelvora
