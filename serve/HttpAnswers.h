#pragma once

#include <QByteArray>
#include <utility>
#include <vector>

namespace orvanel {

using HeaderFields = std::vector<std::pair<QByteArray, QByteArray>>;

// What every answer carries: scripts, styles and connections only from the server itself,
// no framing, no guessing of content types, no referrer, no caching.
const HeaderFields &securityHeaders();

// A whole answer without a body that closes the connection: 400, 403, 405, 413, 431, 503.
QByteArray refusal(int status);

} // namespace orvanel
