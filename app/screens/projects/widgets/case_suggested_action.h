#pragma once

#include "kelvora_export.h"

#include "utils/case_action_option.h"

#include <QWidget>
#include <functional>

class QAbstractButton;

namespace kelvora {

// The prominent card proposing the next step on a case with few entries: a blue hero card for
// the first question, a plain card for anything else (the first note).
class KELVORA_APP_EXPORT CaseSuggestedAction : public QWidget {
    Q_OBJECT
public:
    CaseSuggestedAction(CaseActionOption option, std::function<void()> onPressed,
                        QWidget *parent = nullptr);

    const CaseActionOption &option() const { return _option; }
    bool isHero() const { return _option.key == QStringLiteral("question"); }
    QAbstractButton *button() const { return _button; }

    static inline const QRgb heroTop = 0xFF0031FF;
    static inline const QRgb heroBottom = 0xFF007CFF;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CaseActionOption _option;
    QAbstractButton *_button;
};

} // namespace kelvora
