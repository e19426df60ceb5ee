#pragma once

#include "core/HTTPClient.h"

#include <QUrl>

#include <memory>

namespace ondral {

// A component that talks to one backend service: its client and its root URL.
class APIService {
public:
    virtual ~APIService() = default;
    virtual std::shared_ptr<HTTPClientProtocol> client() const = 0;
    virtual QUrl baseURL() const = 0;
};

}  // namespace ondral
