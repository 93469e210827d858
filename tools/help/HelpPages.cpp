// Writes the help pages of the default data set from guide.txt: one plain HTML
// page per language and mode. The source holds, per language, a line
//   @language <code> <page of the adapter mode> <page of the USB-model mode>
// followed by the guide in that language:
//   = title          the page's title and first heading
//   == heading       a section
//   - item           an item of a list
//   adapter: text    a paragraph or item only on the adapter mode's page
//   usb: text        a paragraph or item only on the USB-model mode's page
//   text             a paragraph; the lines that follow one another are joined
// Blank lines end a paragraph; lines starting with "#" are comments. Any fault
// in the source fails the build.

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

enum class Mode { Adapter, Usb };

struct Page {
    QString file;
    Mode mode = Mode::Adapter;
    QString html;
    QString title;
    QString paragraph; // the paragraph being collected
    QString item;      // the list item being collected
    bool inList = false;
};

[[noreturn]] void Fail(const QString& where, const QString& what) {
    throw std::runtime_error((where + ": " + what).toStdString());
}

void EndParagraph(Page& page) {
    if (!page.paragraph.isEmpty()) {
        page.html += QStringLiteral("<p>") + page.paragraph.toHtmlEscaped() + QStringLiteral("</p>\n");
        page.paragraph.clear();
    }
}

void EndItem(Page& page) {
    if (!page.item.isEmpty()) {
        page.html += QStringLiteral("<li>") + page.item.toHtmlEscaped() + QStringLiteral("</li>\n");
        page.item.clear();
    }
}

void EndList(Page& page) {
    EndItem(page);
    if (page.inList) {
        page.html += QStringLiteral("</ul>\n");
        page.inList = false;
    }
}

void EndBlock(Page& page) {
    EndParagraph(page);
    EndList(page);
}

void Append(QString& text, const QString& line) {
    text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + line;
}

// One line of the guide onto one page; a line indented with blanks continues
// the item or paragraph before it.
void AddLine(Page& page, const QString& line, bool continued, const QString& where) {
    if (continued && page.inList) {
        Append(page.item, line);
    } else if (line.isEmpty()) {
        EndBlock(page);
    } else if (line.startsWith(QStringLiteral("== "))) {
        EndBlock(page);
        page.html +=
            QStringLiteral("<h2>") + line.mid(3).trimmed().toHtmlEscaped() + QStringLiteral("</h2>\n");
    } else if (line.startsWith(QStringLiteral("= "))) {
        if (!page.title.isEmpty())
            Fail(where, "a page has one title");
        page.title = line.mid(2).trimmed();
        page.html += QStringLiteral("<h1>") + page.title.toHtmlEscaped() + QStringLiteral("</h1>\n");
    } else if (line.startsWith(QStringLiteral("- "))) {
        EndParagraph(page);
        EndItem(page);
        if (!page.inList)
            page.html += QStringLiteral("<ul>\n");
        page.inList = true;
        page.item = line.mid(2).trimmed();
    } else {
        EndList(page);
        Append(page.paragraph, line);
    }
}

// The line as it stands on a page of `mode`, or nothing when it is for the other mode.
std::optional<QString> LineFor(Mode mode, const QString& line) {
    static const QString adapter = QStringLiteral("adapter:");
    static const QString usb = QStringLiteral("usb:");
    if (line.startsWith(adapter))
        return mode == Mode::Adapter ? std::optional(line.mid(adapter.size()).trimmed()) : std::nullopt;
    if (line.startsWith(usb))
        return mode == Mode::Usb ? std::optional(line.mid(usb.size()).trimmed()) : std::nullopt;
    return line;
}

std::vector<Page> ReadGuide(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(path, "cannot be read");
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    std::vector<Page> pages;
    std::size_t first = 0; // the pages of the current language
    for (int i = 0; i < lines.size(); ++i) {
        const QString where = path + ":" + QString::number(i + 1);
        QString line = lines[i];
        line.remove(u'\r');
        if (line.trimmed().startsWith(u'#'))
            continue;
        if (line.startsWith(QStringLiteral("@language "))) {
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            if (words.size() != 4)
                Fail(where, "expected @language, a code and two page names");
            first = pages.size();
            for (const auto& [file, mode] :
                 {std::pair(words[2], Mode::Adapter), std::pair(words[3], Mode::Usb)}) {
                Page& page = pages.emplace_back();
                page.file = file;
                page.mode = mode;
            }
            continue;
        }
        if (pages.empty()) {
            if (!line.trimmed().isEmpty())
                Fail(where, "text before the first @language line");
            continue;
        }
        const bool continued = line.startsWith(u' ') && !line.trimmed().isEmpty();
        for (std::size_t p = first; p < pages.size(); ++p)
            if (const std::optional<QString> own = LineFor(pages[p].mode, line.trimmed()))
                AddLine(pages[p], *own, continued, where);
    }
    for (Page& page : pages) {
        EndBlock(page);
        if (page.title.isEmpty())
            Fail(path, page.file + " has no title");
    }
    return pages;
}

QByteArray Document(const Page& page) {
    return (QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
            page.title.toHtmlEscaped() +
            QStringLiteral(
                "</title>\n<style>body { font-family: sans-serif; max-width: 46em; margin: 2em auto; "
                "line-height: 1.5; }</style>\n</head>\n<body>\n") +
            page.html + QStringLiteral("</body>\n</html>\n"))
        .toUtf8();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail(path, "cannot be written");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s guide.txt <help folder>\n", argv[0]);
        return 2;
    }
    try {
        const QDir folder(QString::fromLocal8Bit(argv[2]));
        if (!QDir().mkpath(folder.path()))
            Fail(folder.path(), "cannot be made");
        for (const Page& page : ReadGuide(QString::fromLocal8Bit(argv[1])))
            WriteFile(folder.filePath(page.file), Document(page));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
