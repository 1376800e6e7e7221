#include "utils/case_action_option.h"

#include <algorithm>

namespace kelvora {

const QList<CaseActionOption> &caseActionOptions() {
    static const QList<CaseActionOption> options{
        {QStringLiteral("question"), QStringLiteral("auto_awesome"),
         QStringLiteral("پرسش از هوش مصنوعی کلورا"),
         QStringLiteral("دریافت مشاوره از کلورا در مورد پرونده"), true, std::nullopt},
        {QStringLiteral("brief"), QStringLiteral("description"), QStringLiteral("درخواست لایحه"),
         QStringLiteral("درخواست لایحه از کلورا برای پرونده"), true, std::nullopt},
        {QStringLiteral("note"), QStringLiteral("add_comment"),
         QStringLiteral("ثبت یادداشت یا رویداد"), QStringLiteral("ثبت اطلاعات جدید در روند پرونده"),
         false, std::nullopt},
        {QStringLiteral("files"), QStringLiteral("folder_copy"),
         QStringLiteral("مدیریت فایل‌های پرونده"),
         QStringLiteral(
             "مشاهده و مدیریت فایل‌های پرونده(مثلا فایل قرارداد یا تصویر کارت "
             "ملی)"),
         false, std::nullopt},
        {QStringLiteral("manage"), QStringLiteral("manage_accounts"),
         QStringLiteral("ویرایش پرونده"), QStringLiteral("ثبت و ویرایش اطلاعات تکمیلی پرونده"),
         false, std::nullopt},
    };
    return options;
}

CaseActionOption caseActionOption(const QString &key) {
    const QList<CaseActionOption> &options = caseActionOptions();
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&key](const CaseActionOption &o) { return o.key == key; });
    return found != options.end() ? *found : CaseActionOption{};
}

} // namespace kelvora
