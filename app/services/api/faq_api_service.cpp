#include "services/api/faq_api_service.h"

namespace kelvora {

namespace {

const QString faqsError = QStringLiteral("خطا در دریافت سوالات متداول");

} // namespace

QCoro::Task<QList<FaqModel>> FaqApiService::getFaqs() {
    const RawResponse response = co_await getResponse(QStringLiteral("/Faq/list"));
    co_return co_await readApiDataAsync(
        response,
        [](const Json &data) {
            QList<FaqModel> faqs;
            if (data.is_null())
                return faqs;
            if (!data.is_array())
                throw FormatError(QStringLiteral("expected a JSON list of questions, got %1")
                                      .arg(QString::fromUtf8(data.type_name())));
            faqs.reserve(qsizetype(data.size()));
            for (const Json &item : data)
                faqs.append(FaqModel::fromJson(item));
            return faqs;
        },
        faqsError);
}

} // namespace kelvora
