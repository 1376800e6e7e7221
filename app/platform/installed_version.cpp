/*
 * Gets the program's version from a source chosen per platform and joins it with the build number
 * for display or comparison as one string.
 */
#include "installed_version.h"

#ifdef Q_OS_WIN
#include "platform/win32_version_block.h"
#endif

namespace kelvora {

QString InstalledVersion::text() const {
    return buildNumber.isEmpty() ? version : version + QLatin1Char('+') + buildNumber;
}

std::optional<InstalledVersion> InstalledVersion::read() {
#ifdef Q_OS_WIN
    // This lookup happens at run time and can fail, unlike the literals of the other branch.
    const auto block = Win32VersionBlock::readRunningExecutable();
    if (!block)
        return std::nullopt;
    return InstalledVersion{QString::fromStdString(block->version),
                            QString::fromStdString(block->buildNumber)};
#else
    // Both macros must expand to string literals, or QStringLiteral does not compile.
    return InstalledVersion{QStringLiteral(KELVORA_VERSION_NAME),
                            QStringLiteral(KELVORA_BUILD_NUMBER)};
#endif
}

} // namespace kelvora
