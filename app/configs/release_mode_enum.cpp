/*
 * Gives a release mode its text name; any value other than production reads as test.
 */
#include "configs/release_mode_enum.h"

namespace kelvora {

QString ReleaseModeEnum::toString() const {
    return _value == production ? QStringLiteral("ReleaseModeEnum.production")
                                : QStringLiteral("ReleaseModeEnum.test");
}

} // namespace kelvora
