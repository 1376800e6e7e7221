#pragma once

#include "kelvora_export.h"

#include "widgets/general/responsive_page_width.h"

namespace kelvora {

// The responsive page width for content inside a scroll area that changes height after it is
// shown (results arriving, messages appearing): it tells the scroll area each time, so the
// page grows and its parts never overlap.
class KELVORA_APP_EXPORT GrowingPageWidth : public ResponsivePageWidth {
    Q_OBJECT
public:
    using ResponsivePageWidth::ResponsivePageWidth;

protected:
    bool event(QEvent *event) override;
};

} // namespace kelvora
