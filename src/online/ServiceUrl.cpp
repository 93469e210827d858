/*
 * Builds operation URLs with a percent-encoded query, and scrubs secret query values from messages
 * by replacing every printed form a URL may give them. PrintedForms builds a one-item query URL to
 * learn those forms, so RedactSecrets catches a password however the network layer printed the
 * URL.
 */
#include "online/ServiceUrl.h"

#include <algorithm>

namespace online {
namespace {

QByteArray Encoded(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

// The forms a query value takes in the texts of a URL: QUrl decodes some
// percent-encoded characters when it prints and keeps others.
QStringList PrintedForms(const QString& value) {
    QUrl url(QStringLiteral("http://h/"));
    // The value goes in as "v=" plus its encoding; mid(2) and the "?v=" section below cut the name
    // off again.
    url.setQuery(QString::fromLatin1("v=" + Encoded(value)), QUrl::StrictMode);
    QStringList forms{value, QString::fromLatin1(Encoded(value))};
    for (const QUrl::ComponentFormattingOptions format :
         {QUrl::ComponentFormattingOptions(QUrl::PrettyDecoded),
          QUrl::ComponentFormattingOptions(QUrl::FullyEncoded),
          QUrl::ComponentFormattingOptions(QUrl::FullyDecoded),
          QUrl::ComponentFormattingOptions(QUrl::DecodeReserved)})
        forms.push_back(url.query(format).mid(2));
    forms.push_back(url.toDisplayString().section(QStringLiteral("?v="), 1));
    forms.removeDuplicates();
    forms.removeAll(QString());
    // Longest first, so that no shorter form leaves part of a longer one behind.
    std::sort(forms.begin(), forms.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return forms;
}

} // namespace

QByteArray EncodeQuery(const QueryItems& items) {
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += Encoded(name) + '=' + Encoded(value);
    }
    return query;
}

QUrl OperationUrl(const QUrl& service, const QString& path, const QueryItems& query) {
    QUrl url = service;
    QString joined = service.path();
    // Exactly one slash joins the two: "/api/" and "/ChkUser" give "/api/ChkUser"; with no slash
    // on either side none is added, so "/api" and "x" give "/apix".
    if (joined.endsWith(u'/') && path.startsWith(u'/'))
        joined.chop(1);
    url.setPath(joined + path);
    // An empty query list removes any query the service address had.
    url.setQuery(query.empty() ? QString() : QString::fromLatin1(EncodeQuery(query)), QUrl::StrictMode);
    url.setFragment(QString());
    return url;
}

QString RedactSecrets(QString text, const QStringList& secrets) {
    for (const QString& secret : secrets) {
        if (secret.isEmpty())
            continue;
        for (const QString& form : PrintedForms(secret))
            text.replace(form, kRedacted);
    }
    return text;
}

} // namespace online
