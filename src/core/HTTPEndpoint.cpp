/*
 * Turns an HTTPEndpoint's virtual fields into a URLRequest and maps HTTP methods to and from their
 * wire names through one table. asURLRequest checks the base URL, joins the path as one component,
 * replaces the query with percent-encoded items, and checks the result again. It then copies the
 * method, timeout and headers, refusing and logging any header whose name or value holds a control
 * character. A body is attached only for POST, PUT and PATCH. URLRequest::setValue keeps header
 * names unique without regard to case, so a later field of the same name overrides an earlier one.
 */
#include "core/HTTPEndpoint.h"

#include "core/HTTPError.h"
#include "core/Logging.h"
#include "core/ShownText.h"

#include <QStringList>

#include <array>

namespace ondral {

namespace {

// The one table that rawValue and httpMethodFromRawValue both search from the front; each method
// and each name appears once.
constexpr std::array<std::pair<HTTPMethod, const char*>, 7> kMethods{{
    {HTTPMethod::Get, "GET"},
    {HTTPMethod::Post, "POST"},
    {HTTPMethod::Put, "PUT"},
    {HTTPMethod::Patch, "PATCH"},
    {HTTPMethod::Delete, "DELETE"},
    {HTTPMethod::Head, "HEAD"},
    {HTTPMethod::Options, "OPTIONS"},
}};

// Every character but the unreserved ones is encoded, so a name or value can
// never add items of its own.
QString encodedQuery(const QList<URLQueryItem>& items)
{
    QStringList parts;
    for (const URLQueryItem& item : items) {
        // For example, the items {"a b", "x&y"} and {"flag", no value} give "a%20b=x%26y&flag".
        QString part = QString::fromLatin1(QUrl::toPercentEncoding(item.name));
        if (item.value)
            part += u'=' + QString::fromLatin1(QUrl::toPercentEncoding(*item.value));
        parts << part;
    }
    return parts.join(u'&');
}

}  // namespace

bool isHttpURL(const QUrl& url)
{
    const QString scheme = url.scheme();
    // A URL such as "http:/path" has no host, and a "file" or "ftp" URL has the wrong scheme; both
    // fail.
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString rawValue(HTTPMethod method)
{
    for (const auto& [m, raw] : kMethods) {
        if (m == method)
            return QString::fromLatin1(raw);
    }
    // The table lists all seven enumerators, so this is reached only for a value outside them.
    return QStringLiteral("GET");
}

std::optional<HTTPMethod> httpMethodFromRawValue(const QString& raw)
{
    for (const auto& [method, text] : kMethods) {
        if (raw == QLatin1String(text))
            return method;
    }
    return std::nullopt;
}

void URLRequest::setValue(const QString& value, const QString& field)
{
    for (auto& [name, existing] : headerFields) {
        // The stored name is overwritten with the new spelling, but the field keeps the position
        // of the first one.
        if (name.compare(field, Qt::CaseInsensitive) == 0) {
            name = field;
            existing = value;
            return;
        }
    }
    headerFields.append({field, value});
}

std::optional<QString> URLRequest::value(const QString& field) const
{
    for (const auto& [name, value] : headerFields) {
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

URLRequest HTTPEndpoint::asURLRequest() const
{
    QUrl url = baseURL();
    if (!isHttpURL(url))
        throw HTTPError::invalidURL();

    // The path joins the base path as one component, with one separating "/".
    QString joined = url.path(QUrl::FullyDecoded);
    const QString component = path();
    if (!joined.endsWith(u'/'))
        joined += u'/';
    // Only one leading "/" is dropped. For example, base path "/v1" with "/users" gives
    // "/v1/users", and base path "/v1/" with "users" gives the same; an empty base path gives
    // "/users".
    joined += component.startsWith(u'/') ? component.mid(1) : component;
    // The path was read fully decoded, so it is written back in DecodedMode. This makes a literal
    // "%" get encoded as "%25" instead of being read as an escape.
    url.setPath(joined, QUrl::DecodedMode);

    if (const auto items = queryItems())
        url.setQuery(encodedQuery(*items), QUrl::StrictMode);
    // Checked again because the joined path and the new query can make a URL that was valid before
    // invalid.
    if (!isHttpURL(url))
        throw HTTPError::invalidURL();

    URLRequest request;
    request.url = url;
    request.method = method();
    request.timeoutInterval = timeout();
    if (const auto fields = headers()) {
        for (const auto& [name, value] : *fields) {
            // The log line and the error show only the field name, never the value; the half-built
            // request is discarded.
            if (holdsControlCharacter(name) || holdsControlCharacter(value)) {
                const HTTPError refused = HTTPError::invalidHeader(name);
                AppLogger::log(LogLevel::Error, LogCategory::Network,
                               QStringLiteral("Request to %1 not sent: %2").arg(url.toString(), refused.description()));
                throw refused;
            }
            // A later header whose name matches an earlier one, in any case, replaces it.
            request.setValue(value, name);
        }
    }
    const HTTPMethod m = request.method;
    if (m == HTTPMethod::Post || m == HTTPMethod::Put || m == HTTPMethod::Patch)
        request.httpBody = body();
    return request;
}

Endpoint::Endpoint(QUrl baseURL, QString path, HTTPMethod method, std::optional<QList<URLQueryItem>> queryItems,
                   std::optional<HTTPHeaders> headers, std::optional<QByteArray> body, double timeout,
                   std::optional<int> retries)
    : baseURL_(std::move(baseURL)),
      path_(std::move(path)),
      method_(method),
      queryItems_(std::move(queryItems)),
      headers_(std::move(headers)),
      body_(std::move(body)),
      timeout_(timeout),
      retries_(retries)
{
}

}  // namespace ondral
