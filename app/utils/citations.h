#pragma once

#include "kelvora_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace kelvora {

// One article number of a citation and where it is written ("۱۱" in "مواد ۱۰ و ۱۱"). The
// articles a range holds between its ends ("۱۱" in "مواد ۱۰ تا ۱۲") are not written: their
// span is empty (start -1).
struct KELVORA_CORE_EXPORT CitedNumber {
    QString number; // ASCII digits, "12 مکرر" for a repeated article
    qsizetype start = -1;
    qsizetype length = 0;

    bool operator==(const CitedNumber &) const = default;
};

// An article of law cited in running text: "ماده ۱۰ قانون مدنی", "مواد ۱۰ تا ۱۲ همان قانون",
// "تبصره ۲ ماده ۵ قانون ...". Positions are indices into the text given to recognizeCitations.
struct KELVORA_CORE_EXPORT Citation {
    qsizetype start = 0; // the first word ("ماده", "مواد", "تبصره")
    qsizetype end = 0;   // just after the last number, or after "همان قانون"
    QList<CitedNumber> articles;
    std::optional<QString> note; // "تبصره ۲ ماده ۵": "2"
    // The law as written: from "قانون" up to the first mark that ends a title, at most
    // maxTitleWords words. It may run on past the title ("قانون مدنی است که"); the library's
    // titles decide where it ends. Empty when nothing names the law.
    QString lawTitle;
    qsizetype titleStart = -1; // -1 when the title was taken from the citation before
    // The law is the one the citation before named: "همان قانون", or left out within the
    // sentence after that citation.
    bool sameLaw = false;

    bool operator==(const Citation &) const = default;
};

// The longest article number read (longer runs of digits are not article numbers), the widest
// range expanded ("مواد ۱ تا ۹۰۰۰" lists its two ends only) and the words a title may have.
inline constexpr int maxArticleDigits = 5;
inline constexpr int maxRangeSpan = 100;
inline constexpr int maxTitleWords = 12;

// Every citation in `text`, in order. A number that is a date, a phone number, a decimal or a
// run of digits too long for an article is not a citation, nor is "ماده" inside a word
// ("آماده") or with no number ("ماده اولیه"). A citation that names no law is kept only when the
// one before it, in the same or the previous sentence, named one (the law is left out); it then
// carries that title. Linear in the length of the text.
KELVORA_CORE_EXPORT QList<Citation> recognizeCitations(QStringView text);

} // namespace kelvora
