// The normal form of library queries over arbitrary text: no crash, settled after one pass
// (a normalised query compared again must not change), trimmed, no double blanks.

#include "fuzz_input.h"

#include "models/library_text_utils.h"

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = FuzzInput::text(data, size);
    const QString once = normalizeLawSearch(text);
    if (normalizeLawSearch(once) != once)
        FuzzInput::fail("normalizeLawSearch is not settled after one pass", once);
    if (once != once.trimmed() || once.contains(QStringLiteral("  ")))
        FuzzInput::fail("normalizeLawSearch left outer or doubled blanks", once);
    return 0;
}
