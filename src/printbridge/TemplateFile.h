#pragma once

#include "printbridge/ReportTemplate.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Report template files: UTF-8 XML under the root element "QuzReportTemplate"
// with a "version" attribute. A page holds "memo" and "line" elements; a memo
// its "font", "frame", "fill", "text" (one per line) and "picture" elements,
// the picture being the base64 text of its stored block (PictureBlock.h).
// Pages and memos may carry a print condition, the attribute "printif".
// Unknown elements and attributes are passed over, so that later versions
// stay readable; a malformed number, colour, word, base64 text or picture
// block makes the whole file unreadable, as does anything that is not such a
// document.

inline constexpr int kTemplateFormatVersion = 1;

// Template files are read whole; larger files are refused.
inline constexpr qsizetype kMaxTemplateFileSize = 64 * 1024 * 1024;

// The template held in `data`; nothing (and the reason in `error`, when given)
// when it is not a readable template.
std::optional<ReportTemplate> ReadTemplate(const QByteArray& data, QString* error = nullptr);

// The file form of `report`. The XML writer leaves out of texts the
// characters that XML cannot carry (control characters other than tab, line
// feed and carriage return, U+FFFE and U+FFFF).
QByteArray WriteTemplate(const ReportTemplate& report);

std::optional<ReportTemplate> LoadTemplateFile(const QString& path, QString* error = nullptr);

// Replaces the file, all or nothing; false when it cannot be written.
bool SaveTemplateFile(const QString& path, const ReportTemplate& report);
