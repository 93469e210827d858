/*
 * Derives from the stored settings whether and how a proxy is used, and the first reason the
 * settings cannot serve a request. NetworkClient::start asks SettingsProblem before ProxyOf, which
 * casts the port to 16 bits without checking it.
 */
#include "online/ConnectionSettings.h"

namespace online {

bool UsesProxy(const ConnectionSettings& settings) {
    // A host of only blanks counts as no host, so the request goes direct.
    return !settings.direct && !settings.proxyHost.trimmed().isEmpty();
}

QNetworkProxy ProxyOf(const ConnectionSettings& settings) {
    if (!UsesProxy(settings))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, settings.proxyHost.trimmed(),
                         static_cast<quint16>(settings.proxyPort));
}

QString SettingsProblem(const ConnectionSettings& settings) {
    const QUrl& service = settings.service;
    if (service.isEmpty())
        return QStringLiteral("No address of the online service is set.");
    const QString scheme = service.scheme().toLower();
    if (!service.isValid() || service.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("The address of the online service \"%1\" is not an http or https address.")
            .arg(service.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    // Checked only when the proxy is used; with direct on, a port of 0 passes.
    if (UsesProxy(settings) && (settings.proxyPort < 1 || settings.proxyPort > 65535))
        return QStringLiteral("The proxy port %1 is not a port number.").arg(settings.proxyPort);
    return {};
}

} // namespace online
