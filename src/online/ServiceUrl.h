#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <utility>
#include <vector>

// The addresses of the service's operations, and keeping secrets out of the
// messages about them.
namespace online {

// The name and value pairs of a query, in order.
using QueryItems = std::vector<std::pair<QString, QString>>;

// "name=value&name=value" with every name and value percent-encoded from
// UTF-8; only letters, digits and "-._~" stay as they are, so "&", "=", "%",
// "+", blanks and characters beyond ASCII reach the service as typed.
QByteArray EncodeQuery(const QueryItems& items);

// The service address with `path` added to its own path and the query set.
QUrl OperationUrl(const QUrl& service, const QString& path, const QueryItems& query);

// The text a value stands for in a message: "***".
inline const QString kRedacted = QStringLiteral("***");

// `text` with every appearance of the values in `secrets` replaced by
// kRedacted, in whatever form a URL holding them may print them (as typed,
// percent-encoded wholly or in part). Empty secrets are left out.
QString RedactSecrets(QString text, const QStringList& secrets);

} // namespace online
