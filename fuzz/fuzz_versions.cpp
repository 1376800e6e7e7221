// Version comparison over arbitrary texts: no undefined behaviour, and an order (equal to
// itself, reversed when the sides swap, transitive) so an update decision cannot flip.

#include "fuzz_input.h"

#include "features/remote/version_check_service.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace kelvora;

namespace {

QString take(FuzzedDataProvider &provider) {
    const std::string bytes = provider.ConsumeRandomLengthString(64);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const QString a = take(provider);
    const QString b = take(provider);
    const QString c = take(provider);

    const int ab = VersionCheckService::compareVersions(a, b);
    const int ba = VersionCheckService::compareVersions(b, a);
    if (VersionCheckService::compareVersions(a, a) != 0)
        FuzzInput::fail("a version differs from itself", a);
    if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0))
        FuzzInput::fail("the order flips when the sides swap", a + u'|' + b);
    const int bc = VersionCheckService::compareVersions(b, c);
    const int ac = VersionCheckService::compareVersions(a, c);
    if (ab <= 0 && bc <= 0 && ac > 0)
        FuzzInput::fail("the order is not transitive", a + u'|' + b + u'|' + c);

    (void)VersionCheckService::_versionFormat().match(a).hasMatch();
    return 0;
}
