/*
 * Builds the header fields shared by answers and complete refusals without a body. refusal puts
 * the status line first, then the shared fields, then those that end the exchange, so a refusal
 * carries the same restrictions as a page.
 */
#include "serve/HttpAnswers.h"

namespace orvanel {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

} // namespace

const HeaderFields &securityHeaders()
{
    // Built once, at the first call; callers may keep the reference.
    static const HeaderFields headers {
        { "Content-Security-Policy",
            "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
            "base-uri 'none'; form-action 'none'; frame-ancestors 'none'" },
        { "X-Frame-Options", "DENY" },
        { "X-Content-Type-Options", "nosniff" },
        { "Referrer-Policy", "no-referrer" },
        { "Cache-Control", "no-store" },
        { "Cross-Origin-Resource-Policy", "same-origin" },
    };
    return headers;
}

QByteArray refusal(int status)
{
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[name, value] : securityHeaders())
        answer += name + ": " + value + "\r\n";
    // HTTP requires a 405 to name the methods that are allowed.
    if (status == 405)
        answer += "Allow: GET\r\n";
    // The zero length tells the browser that no body follows the blank line.
    answer += "Content-Length: 0\r\nConnection: close\r\n\r\n";
    return answer;
}

} // namespace orvanel
