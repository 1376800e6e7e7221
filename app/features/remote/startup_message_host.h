#pragma once

#include "kelvora_export.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace kelvora {

// Shows its screen unchanged and, once after its first frame, the configuration's start
// announcement in a dialog over it.
class KELVORA_APP_EXPORT StartupMessageHost : public QWidget {
    Q_OBJECT
public:
    StartupMessageHost(QString message, QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _announce();

    QString _message;
    QWidget *_child;
    bool _announced = false;
};

} // namespace kelvora
