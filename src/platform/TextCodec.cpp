/*
 * Converts between code page 936 bytes and Qt's Unicode strings, and steps through such bytes one
 * character at a time. FromCp936 and ToCp936 pass ASCII straight through and hand every other
 * character alone to a per-thread iconv converter, writing "?" for any it rejects. The cutting,
 * upper-casing, stripping and searching routines step with Cp936CharWidth from the header, so none
 * of their results starts or ends inside a double-byte character.
 */
#include "platform/TextCodec.h"

#include <QList>
#include <QSysInfo>

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// One iconv descriptor per direction and thread: descriptors carry shift state
// and must not be shared between threads.
class Converter {
public:
    // On failure iconv_open gives (iconv_t)-1; the object stays usable, but every convert() then
    // returns false.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts one whole unit (a character); false when it cannot be converted.
    bool convert(std::string_view in, std::string& out) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return false;
        // Calling with null buffers resets the shift state, so a character that failed earlier
        // cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // One character needs at most 4 bytes in UTF-16 or 2 in code page 936; output that does
        // not fit makes iconv fail, and convert returns false.
        char buffer[16];
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        // Input left over means iconv stopped partway, so the unit did not convert as a whole.
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0)
            return false;
        out.append(buffer, dst);
        return true;
    }

private:
    iconv_t cd_;
};

// Decodes to UTF-16 in the machine's byte order, as QString holds it.
Converter& Decoder() {
    // Thread-local: each thread opens its own descriptor on first use and closes it when the
    // thread ends.
    thread_local Converter c(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE",
                             "CP936");
    return c;
}

// Appends a character decoded into UTF-16 code units.
void AppendUtf16(QString& text, const std::string& units) {
    // The bytes are whole 16-bit units in machine order, so half the byte count is the QChar
    // count; a character beyond U+FFFF arrives as two units.
    text.append(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size() / 2));
}

Converter& Encoder() {
    // Takes UTF-8, so ToCp936 passes each character in as its UTF-8 bytes.
    thread_local Converter c("CP936", "UTF-8");
    return c;
}

} // namespace

QString FromCp936(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::string units;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) { // a run of ASCII goes over as it is
            // Finds the first byte of 0x80 or above from i; for "ab" followed by such a byte at i
            // = 0 the run is 2.
            const auto end = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end(),
                                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            const auto run = static_cast<std::size_t>(end - bytes.begin()) - i;
            text.append(QLatin1StringView(bytes.data() + i, static_cast<qsizetype>(run)));
            i += run;
            continue;
        }
        units.clear();
        // A lead byte with a byte after it is tried as a pair first; if the pair fails, the lead
        // byte alone is tried below and the next byte is looked at again on the next pass.
        if (IsCp936LeadByte(b) && i + 1 < bytes.size() && Decoder().convert(bytes.substr(i, 2), units)) {
            AppendUtf16(text, units);
            i += 2;
            continue;
        }
        if (Decoder().convert(bytes.substr(i, 1), units)) // 0x80 is the euro sign in code page 936
            AppendUtf16(text, units);
        else
            text.append(u'?');
        // A byte that failed still moves on by one, so the loop always ends.
        ++i;
    }
    return text;
}

std::string ToCp936(const QString& text) {
    std::string out;
    // Two bytes per UTF-16 unit is the most a converted character takes, so the string rarely
    // needs to grow.
    out.reserve(static_cast<std::size_t>(text.size()) * 2);
    // toUcs4 joins surrogate pairs, so each step of the loop is one whole character.
    const QList<uint> codePoints = text.toUcs4();
    for (uint cp : codePoints) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        const QByteArray utf8 = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toUtf8();
        if (!Encoder().convert(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                               out))
            out.push_back('?');
    }
    return out;
}

std::size_t Cp936PrefixLength(std::string_view bytes, std::size_t capacity) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Example: bytes "A" then a two-byte character, capacity 2: at i = 1 the width is 2 and 3
        // > 2, so the loop stops and the result is 1.
        const std::size_t width = Cp936CharWidth(bytes, i);
        if (i + width > capacity)
            break;
        i += width;
    }
    return i;
}

std::string CutCp936(std::string_view bytes, std::size_t capacity) {
    return std::string(bytes.substr(0, Cp936PrefixLength(bytes, capacity)));
}

std::string ToCp936Fixed(const QString& text, std::size_t capacity) {
    return CutCp936(ToCp936(text), capacity);
}

std::string UpperCp936(std::string_view bytes) {
    std::string out(bytes);
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t width = Cp936CharWidth(out, i);
        // Only one-byte characters change, so a second byte in the range a to z keeps its case.
        if (width == 1 && out[i] >= 'a' && out[i] <= 'z')
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
        i += width;
    }
    return out;
}

std::string StripCp936Chars(std::string_view bytes, std::string_view chars) {
    // Walks `chars` character by character and compares whole characters, so a double-byte entry
    // never matches half of another.
    const auto listed = [chars](std::string_view character) {
        for (std::size_t at = 0; at < chars.size();) {
            const std::size_t width = Cp936CharWidth(chars, at);
            if (chars.substr(at, width) == character)
                return true;
            at += width;
        }
        return false;
    };
    std::string kept;
    kept.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        // A lead byte at the very end counts as a one-byte character.
        const std::string_view character = bytes.substr(at, Cp936CharWidth(bytes, at));
        if (!listed(character))
            kept += character;
        at += character.size();
    }
    return kept;
}

bool ContainsCp936(std::string_view text, std::string_view part) {
    if (part.empty())
        return false;
    // The byte search finds the candidates; the boundaries are walked only as
    // far as the candidates lie, and only when there is one.
    std::size_t boundary = 0;
    // Searching again from found + 1 tries every later start, overlapping ones included.
    for (std::size_t found = text.find(part); found != std::string_view::npos;
         found = text.find(part, found + 1)) {
        // The boundary only moves forward, so the text is walked once over all candidates.
        // Example: a two-byte text and a part equal to its second byte: found = 1, the boundary
        // jumps from 0 to 2, never equals 1, and the result is false.
        while (boundary < found)
            boundary += Cp936CharWidth(text, boundary);
        if (boundary == found)
            return true;
    }
    return false;
}

} // namespace platform
