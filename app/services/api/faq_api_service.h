#pragma once

#include "kelvora_export.h"

#include "models/faq_model.h"
#include "services/api/api_service_base.h"

#include <QCoroTask>
#include <QList>

namespace kelvora {

// The frequently asked questions ("/Faq/list"). Stateless; failures are raised as errors.
class KELVORA_CORE_EXPORT FaqApiService : public ApiServiceBase {
public:
    // Every question in the server's order. "data" null or absent gives an empty list; a
    // "data" that is not a list, or an element that is not an object, fails the whole call.
    QCoro::Task<QList<FaqModel>> getFaqs();
};

} // namespace kelvora
