#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <utility>
#include <vector>

namespace orvanel {

// The request line and header fields of one HTTP request, as far as the server reads them.
struct RequestHead {
    QByteArray method;
    QByteArray target; // path and query as sent
    std::vector<std::pair<QByteArray, QByteArray>> fields; // names in lower case

    // The first field of the name (lower case); empty when absent.
    QByteArray field(QByteArrayView name) const;
    bool hasField(QByteArrayView name) const;
    QByteArray path() const;
    // The value of a query item, as sent (the token needs no decoding); empty when absent.
    QByteArray queryItem(QByteArrayView name) const;
};

// What a head may hold before the server refuses it.
struct HeadLimits {
    qsizetype maxBytes = qsizetype { 8 } * 1024;
    int maxFields = 48;
};

struct HeadReading {
    enum class Status {
        Incomplete, // the blank line that ends the head has not come yet
        Complete,
        TooLarge, // more bytes or fields than the limits allow
        Malformed,
    };
    Status status = Status::Incomplete;
    RequestHead head;
    qsizetype length = 0; // bytes of the head, blank line included, when complete
};

// Reads the head at the start of the bytes received so far. Lines end with CR LF or LF;
// a field name is a token and may not be followed by blanks; folded lines are refused.
HeadReading readRequestHead(QByteArrayView received, const HeadLimits &limits = {});

} // namespace orvanel
