// The answer section splitter over arbitrary HTML: no crash, every section titled, the
// expanded section's index inside the list, and title normalisation settled after one pass.

#include "fuzz_input.h"

#include "utils/answer_section_parser.h"

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString html = FuzzInput::text(data, size);
    const QList<AnswerSection> sections = AnswerSectionParser::parseSections(html);
    for (const AnswerSection &section : sections) {
        if (section.title.trimmed().isEmpty())
            FuzzInput::fail("a section with a blank title", section.content);
    }
    const int index = AnswerSectionParser::initialSectionIndex(sections);
    if (index < -1 || index >= sections.size())
        FuzzInput::fail("the expanded section is outside the list", QString::number(index));

    const QString once = AnswerSectionParser::normalizeTitle(html);
    if (AnswerSectionParser::normalizeTitle(once) != once)
        FuzzInput::fail("normalizeTitle is not settled after one pass", once);
    return 0;
}
