#pragma once

#include "kelvora_export.h"

#include <QAbstractButton>
#include <QCoroTask>

namespace kelvora {

// The account chip of the page header: a round avatar with a person icon and the signed-in
// user's name ("کاربر" when the stored names are blank), read afresh from the stored user each
// time it is shown. Tapping it opens the shell's profile section (see HomeShellLink). The
// header sets its width and the compact form (used on headers narrower than 360).
class KELVORA_APP_EXPORT HeaderAccount : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(bool compact READ isCompact WRITE setCompact)
public:
    explicit HeaderAccount(QWidget *parent = nullptr);

    QString displayName() const { return _name; }
    bool isCompact() const { return _compact; }
    void setCompact(bool compact);
    // Reads the stored user again.
    void reload();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int minHeight = 48;
    static constexpr int avatarRadius = 15;
    static constexpr int avatarRadiusCompact = 12;
    static constexpr int gap = 8;
    static constexpr int gapCompact = 5;
    static constexpr int namePixelSize = 13;
    static constexpr int namePixelSizeCompact = 12;
    static constexpr int horizontalPadding = 8;

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _load();
    void _setName(const QString &name);

    QString _name;
    bool _compact = false;
    int _generation = 0;
};

} // namespace kelvora
