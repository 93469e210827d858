#pragma once

#include <QNetworkProxy>
#include <QString>
#include <QUrl>

// How the online services are reached: the service address the user set and
// the proxy of config.ini [Config].
namespace online {

struct ConnectionSettings {
    static constexpr int DefaultProxyPort = 8000;

    QUrl service{};                   // scheme, host and port (http or https); empty when not set
    bool direct = true;               // "direct": connect without the proxy
    QString proxyHost{};              // "proxySvr"
    int proxyPort = DefaultProxyPort; // "proxtPort"
};

// Whether requests go through the proxy: only when the user chose the proxy
// (direct off) and named a host.
bool UsesProxy(const ConnectionSettings& settings);

// The HTTP proxy of the settings when UsesProxy, else no proxy at all (neither
// the system's nor the environment's).
QNetworkProxy ProxyOf(const ConnectionSettings& settings);

// What keeps a request from being made with these settings, as a message for
// the user; empty when they are usable.
QString SettingsProblem(const ConnectionSettings& settings);

} // namespace online
