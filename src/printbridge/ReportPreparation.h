#pragma once

#include "platform/BinaryIO.h"
#include "printbridge/ReportTemplate.h"

#include <QString>

#include <optional>

// Filling a template with the host's values. The host answers two kinds of
// request by name: the text of a report variable, and the picture of a memo
// view whose first line is "[name]".

class ReportHost {
public:
    virtual ~ReportHost() = default;

    // The variable's text; empty when the host has no value.
    virtual QString TextValue(const QString& name) = 0;

    // The bytes of a BMP or JPEG picture, or nothing.
    virtual std::optional<platform::Bytes> PictureValue(const QString& name) = 0;
};

// When `text` has more than one character, starts with "[" and ends with "]":
// removes those two and returns true; otherwise false and `text` unchanged.
bool StripBrackets(QString& text);

// `line` with every "[name]" replaced by the host's text for name. A name
// holds no bracket: in "[a[b]" only "[b]" is a variable. Without a host every
// variable becomes empty.
QString ReplaceVariables(const QString& line, ReportHost* host);

// Fills one memo view: when it has a line, the picture request for a first
// line "[name]" (bytes that are not a BMP or JPEG picture change nothing),
// then the variables of every line in order. A host that throws counts as
// answering nothing.
void PrepareMemo(MemoView& memo, ReportHost* host);

// The prepared report: every memo view of every page filled, page by page in
// the order of the views. A page or memo view whose print condition comes out
// empty is left out (before any of its own requests), and with a memo view
// every view and line that lies wholly inside it; a condition is asked for once
// per preparation however many views share it.
ReportTemplate PrepareReport(const ReportTemplate& report, ReportHost* host);
