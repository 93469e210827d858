/*
 * Builds the no-permission messages: texts from the port get the quoted product, and the help also
 * gets the command copying the rule file.
 */
#include "app/shared/DeviceAccess.h"

#include "data/AppGlobals.h"
#include "platform/AppPaths.h"

namespace app {
namespace {

constexpr int kNoPermissionText = 1060;
constexpr int kNoPermissionHelp = 1061;

// `text` with its "%s" marks replaced by `values` in turn.
QString Filled(QString text, std::initializer_list<QString> values) {
    qsizetype at = 0;
    for (const QString& value : values) {
        // The search starts after the last replacement, so a "%s" inside a value stays, and values
        // beyond the marks are dropped.
        at = text.indexOf(QStringLiteral("%s"), at);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        at += value.size();
    }
    return text;
}

// `text` as one word of a POSIX shell, whatever it holds.
QString ShellQuoted(QString text) {
    // Each inner quote becomes '\'': a'b gives 'a'\''b'.
    return u'\'' + text.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QString Quoted(const QString& product) {
    return u'"' + product + u'"';
}

} // namespace

QString DeviceRuleFile() {
    return platform::ResolvePath(AppPath, u"data\\70-quztool-hid.rules");
}

QString DeviceAccessCommand(const QString& ruleFile) {
    return QStringLiteral("sudo cp %1 /etc/udev/rules.d/").arg(ShellQuoted(ruleFile));
}

QString NoPermissionText(const TextPort& texts, const QString& product) {
    return Filled(texts.text(kNoPermissionText), {Quoted(product)});
}

QString NoPermissionHelp(const TextPort& texts, const QString& product) {
    return Filled(texts.text(kNoPermissionHelp), {Quoted(product), DeviceAccessCommand(DeviceRuleFile())});
}

} // namespace app
