#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace orvanel {

// Follows the frames a browser sends on its WebSocket, header by header, for the rule of
// RFC 6455 that Qt does not hold a browser to: every frame a client sends is masked. It
// reads only headers and counts the payloads past.
class ClientFrames {
public:
    // Takes the next bytes of the stream, in any pieces; false from the first frame that
    // came unmasked on.
    bool take(QByteArrayView bytes);

private:
    QByteArray header_; // the header read so far
    quint64 payloadLeft_ = 0;
    bool unmasked_ = false;
};

} // namespace orvanel
