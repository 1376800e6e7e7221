#pragma once

#include "kelvora_export.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace kelvora {

// A filled form field with a rounded outline and a floating label: the label sits inside the
// empty field and floats onto the outline while the field is focused or holds text. Filled in
// the lightest grey (light theme) or black at 30 % (dark); grey outline, primary outline 2
// wide when focused, error colours with the message under it when the validator fails.
//
// A field of one line (the default) edits with a line editor: Tab moves on, Return emits
// returnPressed() (the form's one action), and line breaks that arrive by paste or drop become
// blanks. A field of more lines edits with a plain-text editor whose lines follow the direction
// of their text (right for Persian and for an empty line).
class KELVORA_APP_EXPORT CustomTextField : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<QString(const QString &text)>; // empty: valid

    explicit CustomTextField(const QString &labelText = {}, QWidget *parent = nullptr);

    // The widget that edits (and takes the focus): a line editor, or a text editor for more
    // than one line.
    QWidget *editor() const;
    bool isSingleLine() const { return _line != nullptr; }

    QString text() const;
    void setText(const QString &text);
    QString labelText() const { return _label; }
    // The hint shown in the empty field; with a label, only once the label has floated.
    QString placeholderText() const { return _placeholder; }
    void setPlaceholderText(const QString &hint);
    // At most this many characters (0: no limit): what would go beyond is refused where it is
    // typed or pasted, and setText() keeps the beginning.
    int maxLength() const { return _maxLength; }
    void setMaxLength(int maxLength);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return _readOnly; }

    // The field is as tall as `minLines` lines and grows with its text up to `maxLines`; one
    // line at most makes it a single-line field.
    void setLineCount(int minLines, int maxLines);
    int minLines() const { return _minLines; }
    int maxLines() const { return _maxLines; }

    void setValidator(Validator validator) { _validator = std::move(validator); }
    // Runs the validator and shows its message; true when valid (or without a validator).
    bool validate();
    QString errorText() const { return _error; }
    bool isLabelFloating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal cornerRadius = 12;
    static constexpr qreal outlineWidth = 1;
    static constexpr qreal focusedOutlineWidth = 2;
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 16;
    static constexpr int labelPixelSize = 16;
    static constexpr int floatingLabelPixelSize = 12;
    static constexpr int errorPixelSize = 12;
    static constexpr int errorGap = 4;
    static constexpr QRgb lightFill = 0xFFFAFAFA; // the lightest grey
    static constexpr QRgb darkFill = 0x4D000000;  // black at 30 %
    static constexpr QRgb enabledOutline = 0xFF9E9E9E;

Q_SIGNALS:
    void textChanged();
    // Return or Enter in a single-line field.
    void returnPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _makeEditor(bool singleLine);
    void _editorTextChanged();
    void _alignLine();
    void _updatePlaceholder();
    int _lineHeight() const;
    int _boxHeight() const;
    int _errorHeight() const;
    QRect _boxRect() const;
    void _applyTheme();
    void _relayout();

    QLineEdit *_line = nullptr;
    QPlainTextEdit *_plain = nullptr;
    QString _label;
    QString _placeholder;
    QString _error;
    Validator _validator;
    int _minLines = 1;
    int _maxLines = 1;
    int _maxLength = 0;
    bool _readOnly = false;
};

} // namespace kelvora
