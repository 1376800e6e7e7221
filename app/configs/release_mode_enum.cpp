#include "configs/release_mode_enum.h"

QString ReleaseModeEnum::toString() const {
    return _value == production ? QStringLiteral("ReleaseModeEnum.production")
                                : QStringLiteral("ReleaseModeEnum.test");
}
