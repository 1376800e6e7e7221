#include "services/api/law_library_api_service.h"

#include "utils/api_errors.h"

namespace kelvora {

namespace {

template <typename T> QList<T> readArray(const Json &data) {
    if (!data.is_array())
        throw FormatError(QStringLiteral("type '%1' is not a subtype of type 'List'")
                              .arg(QString::fromUtf8(data.type_name())));
    QList<T> items;
    items.reserve(qsizetype(data.size()));
    for (const Json &item : data)
        items.append(T::fromJson(item));
    return items;
}

} // namespace

QCoro::Task<QList<LibraryLaw>> LawLibraryApiService::laws() {
    const QString path = QStringLiteral("/LawLibrary/laws");
    const RawResponse response = co_await getResponse(path);
    co_return co_await readApiDataAsync(response, readArray<LibraryLaw>,
                                        QStringLiteral("دریافت فهرست قوانین انجام نشد"));
}

QCoro::Task<QList<LibraryArticle>> LawLibraryApiService::articles(qint64 lawId) {
    const QString path = QStringLiteral("/LawLibrary/laws/%1/articles").arg(lawId);
    const RawResponse response = co_await getResponse(path);
    co_return co_await readApiDataAsync(response, readArray<LibraryArticle>,
                                        QStringLiteral("دریافت فهرست مواد انجام نشد"));
}

QCoro::Task<LibraryArticleDetail> LawLibraryApiService::article(qint64 articleId) {
    const QString path = QStringLiteral("/LawLibrary/articles/%1").arg(articleId);
    const RawResponse response = co_await getResponse(path);
    co_return co_await readApiDataAsync(
        response, [](const Json &data) { return LibraryArticleDetail::fromJson(data); },
        QStringLiteral("دریافت متن ماده انجام نشد"));
}

QCoro::Task<LibraryTextSearchResult> LawLibraryApiService::textSearch(QString query, int page) {
    const QString path = QStringLiteral("/LawLibrary/text-search");
    GetOptions options;
    options.queryParameters = {{QStringLiteral("query"), query},
                               {QStringLiteral("page"), QString::number(page)},
                               {QStringLiteral("pageSize"), QString::number(textSearchPageSize)}};
    const RawResponse response = co_await getResponse(path, options);
    co_return co_await readApiDataAsync(
        response, [](const Json &data) { return LibraryTextSearchResult::fromJson(data); },
        QStringLiteral("جست‌وجو در متن مواد انجام نشد"));
}

} // namespace kelvora
