/*
 * Keeps an INI file as a list of raw lines so that writes can change single lines and save every
 * other byte as it was read. `load` reads the bytes and takes the encoding from the byte-order
 * mark. `parse` then splits the body at line feeds, `lineFromBytes` sorts each line into section
 * header, entry or other, and `index` records each section's line range with a hash of first keys.
 * Reads look names up through `findSection` and `findEntry`. `apply` reloads the file, replays the
 * changes through `set` and `erase`, which keep `lines_` and the index in step, and saves with
 * `save`, which joins the mark and the raw lines.
 */
#include "platform/IniFile.h"

#include "platform/TextCodec.h"

#include <QFile>

#include <cstring>
#include <string>

namespace platform {
namespace {

// Compared with the start of the file in `load`; `bom_` keeps the mark found, so `save` writes the
// same mark back.
const QByteArray kUtf16Bom("\xFF\xFE", 2);
const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

// Trims and case-folds a name, so " Main" and "MAIN" give the same hash key; used for section and
// key names alike.
QString Fold(QStringView name) {
    return name.trimmed().toString().toCaseFolded();
}

// For UTF-16 the unit count is the size halved, so an odd trailing byte is left out of the text
// but stays in `raw`; Cp936 falls through to `FromCp936` after the switch.
QString Decode(IniEncoding encoding, const QByteArray& bytes) {
    switch (encoding) {
    case IniEncoding::Utf8:
        return QString::fromUtf8(bytes);
    case IniEncoding::Utf16LE: {
        // Copied out, as the line need not start on a 2-byte boundary in memory.
        std::u16string units(static_cast<std::size_t>(bytes.size()) / 2, u'\0');
        std::memcpy(units.data(), bytes.constData(), units.size() * 2);
        return QString::fromStdU16String(units);
    }
    case IniEncoding::Cp936:
        break;
    }
    return FromCp936(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QByteArray Encode(IniEncoding encoding, const QString& text) {
    switch (encoding) {
    case IniEncoding::Utf8:
        return text.toUtf8();
    case IniEncoding::Utf16LE: {
        const std::u16string units = text.toStdU16String();
        QByteArray bytes(static_cast<qsizetype>(units.size() * 2), '\0');
        std::memcpy(bytes.data(), units.data(), units.size() * 2);
        return bytes;
    }
    case IniEncoding::Cp936:
        break;
    }
    const std::string bytes = ToCp936(text);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Size of the line break unit: a UTF-16 line ends with the two bytes 0A 00.
qsizetype UnitSize(IniEncoding encoding) {
    return encoding == IniEncoding::Utf16LE ? 2 : 1;
}

// A UTF-16 line counts as ended only at an even size whose last unit is 0A 00; otherwise
// `terminate` adds a break.
bool EndsWithLineBreak(IniEncoding encoding, const QByteArray& raw) {
    if (encoding == IniEncoding::Utf16LE)
        return raw.size() >= 2 && raw.size() % 2 == 0 && raw.endsWith(QByteArray("\n\0", 2));
    return raw.endsWith('\n');
}

// Each CR and LF becomes a blank, so "a\r\nb" is stored as "a  b" and cannot start a new line.
QString NoLineBreaks(const QString& value) {
    QString clean = value;
    clean.replace(u'\r', u' ');
    clean.replace(u'\n', u' ');
    return clean;
}

} // namespace

// Changes are kept in call order and `apply` replays them in that order, so a set after an erase
// of the same section recreates it.
IniChanges& IniChanges::setString(QStringView section, QStringView key, const QString& value) {
    changes_.push_back({section.toString(), key.toString(), NoLineBreaks(value), false});
    return *this;
}

IniChanges& IniChanges::setInteger(QStringView section, QStringView key, int value) {
    return setString(section, key, QString::number(value));
}

IniChanges& IniChanges::setBool(QStringView section, QStringView key, bool value) {
    return setString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

IniChanges& IniChanges::eraseSection(QStringView section) {
    changes_.push_back({section.toString(), {}, {}, true});
    return *this;
}

IniFile::IniFile(QString path, std::uint64_t maxSize) : path_(std::move(path)), maxSize_(maxSize) {
    load(false);
}

// Resets all state first, so a failed read leaves an empty snapshot, not the previous one. A
// missing file counts as read, so a write can create it. False comes back only for `forWrite`
// after a failed or too-large read.
bool IniFile::load(bool forWrite) {
    bom_.clear();
    lines_.clear();
    encoding_ = IniEncoding::Cp936;
    tooLarge_ = false;
    loadError_.clear();
    QFile file(path_);
    bool ok = true;
    QByteArray bytes;
    if (file.exists()) {
        ok = file.open(QIODevice::ReadOnly);
        // The size is checked before reading, so an oversized file is never read into memory.
        tooLarge_ = ok && static_cast<std::uint64_t>(file.size()) > maxSize_;
        if (ok && !tooLarge_)
            bytes = file.readAll();
        ok = ok && !tooLarge_ && file.error() == QFileDevice::NoError;
        if (!ok)
            loadError_ = tooLarge_ ? QStringLiteral("The file is too large.") : file.errorString();
    }
    // Bytes read before an error are dropped, so the snapshot is empty rather than partial.
    if (!ok)
        bytes.clear();
    if (bytes.startsWith(kUtf16Bom)) {
        encoding_ = IniEncoding::Utf16LE;
        bom_ = kUtf16Bom;
    } else if (bytes.startsWith(kUtf8Bom)) {
        encoding_ = IniEncoding::Utf8;
        bom_ = kUtf8Bom;
    }
    // The mark is cut off before splitting, so no line's raw bytes include it.
    parse(bytes.mid(bom_.size()));
    index();
    return ok || !forWrite;
}

void IniFile::parse(QByteArray body) {
    const qsizetype unit = UnitSize(encoding_);
    // A UTF-16 file of odd length ends in half a character. Completing it keeps the
    // byte and keeps every line written after it on a character boundary.
    if (body.size() % unit != 0)
        body.append('\0');
    qsizetype start = 0;
    // Only whole units are tested, so in UTF-16 a 0A in the high byte of a character, as in 41 0A
    // for U+0A41, never ends a line.
    for (qsizetype at = 0; at + unit <= body.size(); at += unit) {
        const bool lineFeed = body[at] == '\n' && (unit == 1 || body[at + 1] == '\0');
        if (!lineFeed)
            continue;
        // Each line keeps its LF and any CR before it, so joining the raw lines gives back the
        // file.
        lines_.push_back(lineFromBytes(body.mid(start, at + unit - start)));
        start = at + unit;
    }
    // Trailing bytes without a line feed become an unterminated last line.
    if (start < body.size())
        lines_.push_back(lineFromBytes(body.mid(start)));
}

IniFile::Line IniFile::lineFromBytes(QByteArray raw) const {
    Line line;
    line.raw = std::move(raw);
    const QString text = Decode(encoding_, line.raw).trimmed();
    line.blank = text.isEmpty();
    line.comment = text.startsWith(u';');
    if (text.startsWith(u'[')) {
        // The last ']' closes the name, so "[a]b]" names "a]b"; "[]" is a section with an empty
        // name, and "[abc" stays Other.
        const qsizetype close = text.lastIndexOf(u']');
        if (close > 0) {
            line.kind = LineKind::Section;
            line.name = text.mid(1, close - 1).trimmed();
        }
    } else if (!text.startsWith(u';')) {
        const qsizetype equals = text.indexOf(u'=');
        // A line such as "=x" has no name and stays Other; the value is everything after the first
        // '=', so "a=b=c" gives value "b=c".
        if (equals > 0) {
            line.kind = LineKind::Entry;
            line.name = text.left(equals).trimmed();
            line.value = text.mid(equals + 1).trimmed();
        }
    }
    return line;
}

// The new text is encoded and then parsed like a read line, so its kind, name and value match what
// a later load would find.
IniFile::Line IniFile::lineFromText(const QString& text) const {
    return lineFromBytes(Encode(encoding_, text + QStringLiteral("\r\n")));
}

// Entries above the first header belong to no section and cannot be looked up. A repeated header
// gets a Section of its own, but `sectionIndex_` points only at the first, so the keys of later
// copies are never found by name.
void IniFile::index() {
    sections_.clear();
    sectionIndex_.clear();
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        const Line& line = lines_[static_cast<std::size_t>(i)];
        if (line.kind == LineKind::Section) {
            if (!sections_.empty())
                sections_.back().end = i;
            const QString folded = Fold(line.name);
            if (!sectionIndex_.contains(folded))
                sectionIndex_.insert(folded, static_cast<int>(sections_.size()));
            sections_.push_back(Section{i, i + 1, {}});
        } else if (line.kind == LineKind::Entry && !sections_.empty()) {
            QHash<QString, int>& keys = sections_.back().keys;
            const QString folded = Fold(line.name);
            if (!keys.contains(folded))
                keys.insert(folded, i);
        }
    }
    if (!sections_.empty())
        sections_.back().end = static_cast<int>(lines_.size());
}

// Updates the index in place instead of calling `index`, which holds only because the line goes at
// the very end. The last section then grows by one line.
void IniFile::appendLine(Line line) {
    const int at = static_cast<int>(lines_.size());
    lines_.push_back(std::move(line));
    const Line& added = lines_.back();
    if (added.kind == LineKind::Section) {
        const QString folded = Fold(added.name);
        if (!sectionIndex_.contains(folded))
            sectionIndex_.insert(folded, static_cast<int>(sections_.size()));
        sections_.push_back(Section{at, at + 1, {}});
        return;
    }
    if (sections_.empty())
        return;
    Section& last = sections_.back();
    last.end = at + 1;
    if (added.kind == LineKind::Entry) {
        const QString folded = Fold(added.name);
        if (!last.keys.contains(folded))
            last.keys.insert(folded, at);
    }
}

FileWriteResult IniFile::save() const {
    QByteArray bytes = bom_;
    for (const Line& line : lines_)
        bytes += line.raw;
    return WriteFileBytes(path_, ByteSpan(bytes));
}

// The returned pointers point into `sections_` and `lines_` and go stale when those change, so
// callers use them before inserting or erasing lines.
const IniFile::Section* IniFile::findSection(QStringView name) const {
    const auto it = sectionIndex_.constFind(Fold(name));
    return it == sectionIndex_.cend() ? nullptr : &sections_[static_cast<std::size_t>(*it)];
}

const IniFile::Line* IniFile::findEntry(QStringView section, QStringView key) const {
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    const auto it = s->keys.constFind(Fold(key));
    return it == s->keys.cend() ? nullptr : &lines_[static_cast<std::size_t>(*it)];
}

// For example, a final "a=1" without a break gets CR LF in the file's encoding, so a line appended
// after it starts on a line of its own.
void IniFile::terminate(Line& line) const {
    if (!EndsWithLineBreak(encoding_, line.raw))
        line.raw += Encode(encoding_, QStringLiteral("\r\n"));
}

QString IniFile::readString(QStringView section, QStringView key, const QString& defaultValue) const {
    const Line* entry = findEntry(section, key);
    return entry ? entry->value : defaultValue;
}

int IniFile::readInteger(QStringView section, QStringView key, int defaultValue) const {
    const Line* entry = findEntry(section, key);
    if (!entry)
        return defaultValue;
    bool ok = false;
    // Base 10 only: "0x10", "12abc" and out-of-range numbers fail and give the default.
    const int value = entry->value.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(QStringView section, QStringView key, bool defaultValue) const {
    // The default becomes 1 or 0 first, so "2" reads true and "abc" gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(QStringView section) const {
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(QStringView section, QStringView key) const {
    return findEntry(section, key) != nullptr;
}

QStringList IniFile::readSection(QStringView section) const {
    QStringList names;
    // Built on `readSectionValues`, so the names follow the same first-occurrence rule.
    for (const auto& [name, value] : readSectionValues(section))
        names.push_back(name);
    return names;
}

QList<std::pair<QString, QString>> IniFile::readSectionValues(QStringView section) const {
    QList<std::pair<QString, QString>> values;
    const Section* s = findSection(section);
    if (!s)
        return values;
    // Walks only the first section of that name; the range stops before the next header.
    for (int i = s->header + 1; i < s->end; ++i) {
        const Line& line = lines_[static_cast<std::size_t>(i)];
        // Only the first line of a repeated key counts.
        if (line.kind == LineKind::Entry && s->keys.value(Fold(line.name)) == i)
            values.push_back({line.name, line.value});
    }
    return values;
}

std::vector<IniFile::SectionLine> IniFile::readSectionLines(QStringView section) const {
    std::vector<SectionLine> lines;
    const Section* s = findSection(section);
    if (!s)
        return lines;
    for (int i = s->header + 1; i < s->end; ++i) {
        const Line& line = lines_[static_cast<std::size_t>(i)];
        if (line.kind == LineKind::Entry)
            lines.push_back({i + 1, true, line.name, line.value});
        else if (!line.blank && !line.comment)
            lines.push_back({i + 1, false, Decode(encoding_, line.raw).trimmed(), {}});
    }
    return lines;
}

// A missing section goes at the end of the file as a header followed by the entry, after the
// previous last line gets a break. The value is not trimmed in the text, but the parse trims it.
bool IniFile::set(const QString& section, const QString& key, const QString& value) {
    const Section* s = findSection(section);
    if (!s) {
        if (!lines_.empty())
            terminate(lines_.back());
        appendLine(lineFromText(QStringLiteral("[%1]").arg(section.trimmed())));
        appendLine(lineFromText(key.trimmed() + u'=' + value));
        return true;
    }
    if (const auto it = s->keys.constFind(Fold(key)); it != s->keys.cend()) {
        // The name stays, and so does the index.
        Line& line = lines_[static_cast<std::size_t>(*it)];
        // The stored value is trimmed, so writing " 5 " over "5" changes nothing and saves
        // nothing.
        if (line.value == value.trimmed())
            return false;
        // The stored spelling of the name is kept, so "Port" stays even when the caller wrote
        // "PORT"; the line now ends in CR LF even if it ended in a bare LF before.
        line = lineFromText(line.name + u'=' + value);
        return true;
    }
    // New keys go after the last non-blank line of the section.
    int last = s->header;
    // Trailing blank lines stay below the new key. For example, with header 3, "a=1" at 4, a blank
    // at 5 and the next header at 6, `last` is 4, the new line goes to 5 and the blank moves to 6.
    for (int i = s->header + 1; i < s->end; ++i)
        if (!lines_[static_cast<std::size_t>(i)].blank)
            last = i;
    terminate(lines_[static_cast<std::size_t>(last)]);
    Line line = lineFromText(key.trimmed() + u'=' + value);
    // Inserting shifts the indices of all later lines, so only an append at the end can skip
    // rebuilding with `index`.
    if (last + 1 == static_cast<int>(lines_.size())) {
        appendLine(std::move(line));
    } else {
        lines_.insert(lines_.begin() + last + 1, std::move(line));
        index();
    }
    return true;
}

void IniFile::erase(const QString& section) {
    // A name may head several sections; every one of them goes.
    while (const Section* s = findSection(section)) {
        // Removes the header through the section's end; the rebuilt index lets the next lookup
        // find a later section of the same name.
        lines_.erase(lines_.begin() + s->header, lines_.begin() + s->end);
        index();
    }
}

FileWriteResult IniFile::apply(const IniChanges& changes) {
    // The reason is copied first because `load(false)` clears `loadError_`.
    if (!load(true)) {
        const QString reason = loadError_;
        load(false);
        return FileWriteResult::Failed(reason);
    }
    bool changed = false;
    for (const IniChanges::Change& change : changes.changes_) {
        if (change.erase) {
            // Checked before erasing, since afterwards the section is gone.
            changed = changed || findSection(change.section) != nullptr;
            erase(change.section);
        } else {
            // `set` comes first in the expression so that it always runs; with `changed ||` first,
            // it would be skipped once anything had changed.
            changed = set(change.section, change.key, change.value) || changed;
        }
    }
    // Erasing what is not there, or setting what is there already, writes
    // nothing (and creates no file).
    if (!changed)
        return FileWriteResult::Saved();
    FileWriteResult saved = save();
    if (!saved)
        load(false);
    return saved;
}

bool IniFile::writeString(QStringView section, QStringView key, const QString& value) {
    // Each wrapper saves a single change, so several calls read and write the file several times;
    // `apply` saves many changes at once.
    return apply(IniChanges().setString(section, key, value)).ok();
}

bool IniFile::writeInteger(QStringView section, QStringView key, int value) {
    return apply(IniChanges().setInteger(section, key, value)).ok();
}

bool IniFile::writeBool(QStringView section, QStringView key, bool value) {
    return apply(IniChanges().setBool(section, key, value)).ok();
}

bool IniFile::eraseSection(QStringView section) {
    return apply(IniChanges().eraseSection(section)).ok();
}

} // namespace platform
