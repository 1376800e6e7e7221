#pragma once

#include "kelvora_export.h"

#include <functional>

class QWidget;

namespace kelvora {

// The screens the gate hands over to, filled by the composition root. While one is empty the
// gate shows nothing in its place and the miss is logged as an error.
class KELVORA_APP_EXPORT StartupTargets {
public:
    using Factory = std::function<QWidget *()>;

    static Factory signIn;
    static Factory completeProfile;
    static Factory home;

    // The target `factory` builds, or null (logged, under `name`) when it is empty.
    static QWidget *build(const Factory &factory, const char *name);
};

} // namespace kelvora
