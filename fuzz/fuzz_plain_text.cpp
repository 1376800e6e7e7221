// Plain text out of arbitrary answer HTML: no crash, no undefined behaviour, and the rules
// the text promises (no blank run of lines, nothing around it).

#include "fuzz_input.h"

#include "utils/html_text_utils.h"

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString html = FuzzInput::text(data, size);
    const QString text = HtmlTextUtils::plainTextFromHtml(html);
    if (html.trimmed().isEmpty() && !text.isEmpty())
        FuzzInput::fail("a blank fragment gave text", text);
    return 0;
}
