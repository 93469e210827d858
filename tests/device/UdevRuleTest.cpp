// The udev rule that gives the user access to the program's devices grants it
// to exactly the devices the programs accept: every product string of the
// product table as the device link matches it, and nothing else. The rule is
// read from scripts/udev and judged as udev judges it.
#include "device/DeviceManager.h"
#include "device/HidLink.h"

#include "support/TestPaths.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

struct Condition {
    std::string key;
    bool equal; // "==", else "!="
    std::string pattern;
};
using Rule = std::vector<Condition>;

// The rules of the file that tag a hidraw device for the user at the computer:
// their match conditions, the subsystem match and the tag left out.
std::vector<Rule> ReadAccessRules(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression item(
        QStringLiteral(R"re(\s*([A-Za-z]+(?:\{[^}]*\})?)\s*(==|!=|\+=|=)\s*"([^"]*)"\s*(?:,|$))re"));
    std::vector<Rule> rules;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        Rule rule;
        bool hidraw = false;
        bool tagged = false;
        for (const QRegularExpressionMatch& m : item.globalMatch(line)) {
            const QString key = m.captured(1);
            const QString op = m.captured(2);
            if (key == u"SUBSYSTEM" && op == u"==")
                hidraw = m.captured(3) == u"hidraw";
            else if (key == u"TAG" && op == u"+=")
                tagged = m.captured(3) == u"uaccess";
            else
                rule.push_back({key.toStdString(), op == u"==", m.captured(3).toStdString()});
        }
        if (hidraw && tagged)
            rules.push_back(rule);
    }
    return rules;
}

// As udev compares an attribute with a pattern: the pattern is shell globs
// separated by "|", and blanks at the end of the value do not count unless the
// pattern ends in one.
bool UdevMatches(const std::string& pattern, std::string value) {
    if (!pattern.empty() && !std::isspace(static_cast<unsigned char>(pattern.back())))
        while (!value.empty() && std::string_view(" \t\n\r").find(value.back()) != std::string_view::npos)
            value.pop_back();
    std::size_t from = 0;
    for (;;) {
        const std::size_t bar = pattern.find('|', from);
        if (fnmatch(pattern.substr(from, bar - from).c_str(), value.c_str(), 0) == 0)
            return true;
        if (bar == std::string::npos)
            return false;
        from = bar + 1;
    }
}

// Whether a rule gives the user a USB device with this product string.
bool Granted(const std::vector<Rule>& rules, const std::string& product) {
    return std::any_of(rules.begin(), rules.end(), [&](const Rule& rule) {
        return std::all_of(rule.begin(), rule.end(), [&](const Condition& c) {
            EXPECT_EQ(c.key, "ATTRS{product}") << "a condition this test does not know";
            return UdevMatches(c.pattern, product) == c.equal;
        });
    });
}

// Whether the device link takes a device with this product string.
bool Accepted(const std::string& product) {
    const QString trimmed = TrimProductString(QString::fromStdString(product));
    return std::any_of(kProductTable.begin(), kProductTable.end(), [&](const ProductEntry& entry) {
        return trimmed.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0;
    });
}

std::string Cased(std::string text, int (*change)(int)) {
    for (char& c : text)
        c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

TEST(UdevRule, GrantsExactlyTheDevicesOfTheProductTable) {
    const std::vector<Rule> rules =
        ReadAccessRules(testsupport::SourceQPath(QStringLiteral("scripts/udev/70-quztool-hid.rules")));
    ASSERT_FALSE(rules.empty());

    // Every entry of the table, written as devices may name themselves.
    const std::vector<std::string> before = {"", " ", "\t", "   ", " \x01", "\x1f\n"};
    const std::vector<std::string> after = {"", " ", "    ", "\r\n", "\x01", " \x01", "\x02 \t"};
    std::vector<std::string> names;
    for (const ProductEntry& entry : kProductTable)
        for (const std::string& name :
             {std::string(entry.name), Cased(entry.name, std::tolower), Cased(entry.name, std::toupper)})
            for (const std::string& head : before)
                for (const std::string& tail : after)
                    names.push_back(head + name + tail);
    for (const std::string& name : names) {
        ASSERT_TRUE(Accepted(name)) << '"' << name << '"';
        EXPECT_TRUE(Granted(rules, name)) << '"' << name << '"';
    }

    // Names the programs refuse.
    const std::vector<std::string> others = {
        "",           "USB Kal9",         "USB Kal",   "USB Kal10",      "USB  Kal3",
        "USBKal3",    "USB Kal 3",        "xUSB Kal3", "USB Kal3x",      "USB Kal3 x",
        "x USB Kal3", "USB Kal3USB Kal4", "Keyboard",  "USB Kal3 \x01x", "USB-Kal3",
    };
    for (const std::string& name : others) {
        ASSERT_FALSE(Accepted(name)) << '"' << name << '"';
        EXPECT_FALSE(Granted(rules, name)) << '"' << name << '"';
    }
}
