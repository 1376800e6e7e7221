// The remote configuration document over arbitrary bodies: it is applied or refused (false
// with a reason, or FormatError), and an applied one always names a base URL.

#include "fuzz_input.h"

#include "features/remote/remote_app_config.h"
#include "utils/api_errors.h"

#include <QCoreApplication>

using namespace kelvora;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    RemoteAppConfig &config = RemoteAppConfig::instance();
    config.resetForTesting();
    try {
        if (config._applyDocument(FuzzInput::bytes(data, size))) {
            if (config.baseUrl.isEmpty() || config.baseUrl != config.baseUrl.trimmed())
                FuzzInput::fail("an applied document without a usable base URL", config.baseUrl);
        } else if (!config.lastError || config.lastError->isEmpty()) {
            FuzzInput::fail("a refused document without a reason");
        }
    } catch (const FormatError &) {
    }
    if (config.supportMobileNumber.isEmpty())
        FuzzInput::fail("the support number was lost");
    return 0;
}
