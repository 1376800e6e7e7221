// The answer envelope {"isSuccess", "data", "message"} over arbitrary bodies and statuses:
// reading it may only fail with FormatError (not JSON) or StateError (a refusal).

#include "fuzz_input.h"

#include "services/api/api_service_base.h"

#include <QCoreApplication>

using namespace kelvora;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    RawResponse response;
    // Statuses from 0 to 599 cover "no answer" and every class.
    response.status = ((data[0] << 8) | data[1]) % 600;
    response.bytes = FuzzInput::bytes(data + 2, size - 2);
    response.text = QString::fromUtf8(response.bytes);

    try {
        const QString dumped = ApiServiceBase::readApiData(
            response, [](const Json &payload) { return JsonRead::dump(payload); });
        (void)dumped;
    } catch (const FormatError &) {
    } catch (const StateError &error) {
        if (error.message().isEmpty())
            FuzzInput::fail("a refusal without a message", response.text);
    }

    try {
        const QString message = ApiServiceBase::getServerErrorMessage(response);
        if (message.isEmpty() || message != message.trimmed())
            FuzzInput::fail("the server message is empty or untrimmed", message);
    } catch (const FormatError &) {
    }

    try {
        const std::optional<Json> map = ApiServiceBase::decodeMap(response);
        if (map && !map->is_object())
            FuzzInput::fail("decodeMap gave a value that is not an object", response.text);
    } catch (const FormatError &) {
    }
    return 0;
}
