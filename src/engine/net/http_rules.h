#pragma once
// What every HTTP client of the engine reads the same way.

#include <string>
#include <string_view>

#include "engine/net/http_client.h"

namespace engine {

/// Why a request may not be sent (method, address, header with a line break), or empty when it may.
std::string refusal(const HttpRequest& request);

/// Whether `url` is `origin` ("scheme://host[:port]") itself or an address under it.
bool addressUnder(std::string_view url, std::string_view origin);

}  // namespace engine
