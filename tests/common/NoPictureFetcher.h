#pragma once

#include "PictureFetcher.h"

namespace TestSupport {

// Views' tests never reach the network: every fetch finds nothing, and is counted.
class NoPictureFetcher : public PictureFetcher {
public:
    int asked = 0;
    QCoro::Task<std::optional<Answer>> get(QUrl, qint64, RedirectRule) override
    {
        ++asked;
        co_return std::nullopt;
    }
};

} // namespace TestSupport
