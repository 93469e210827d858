// Writes the language files of the default data set from languages.txt and
// texts.txt (their layout is described at the top of each file):
// - Language.ini: the numbered message texts, one section per language ("1",
//   "2", ... in order), keys "con_str" + the number with at least three digits;
// - Language.sil: the names of the languages, written in each language, and the
//   texts of the windows from forms.txt: one section per language and window,
//   "<language index from 0>_<window name>", with lines "Component.Property=text".
// Both INI files are UTF-16LE with a byte-order mark and CR LF line ends, the form
// the program's readers expect. Any fault in the sources fails the build.

#include <QFile>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringList>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

struct Language {
    QString code;
    QStringList names; // its name written in language 1, 2, ...
};

// Text number -> (language code -> text).
using TextTable = std::map<int, std::map<QString, QString>>;

// One line of a window's section: the component and property, and the text in
// each language, in the order of the language list.
struct FormLine {
    QString name;
    QStringList texts;
};
// Window name -> its lines, in source order.
using FormTable = std::vector<std::pair<QString, std::vector<FormLine>>>;

[[noreturn]] void Fail(const QString& where, const QString& what) {
    throw std::runtime_error((where + ": " + what).toStdString());
}

// The lines of a UTF-8 source without comments and blank lines, with their numbers.
std::vector<std::pair<int, QString>> ReadSourceLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(path, "cannot be read");
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    std::vector<std::pair<int, QString>> result;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        line.remove(u'\r');
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        result.emplace_back(i + 1, line);
    }
    return result;
}

std::vector<Language> ReadLanguages(const QString& path) {
    std::vector<Language> languages;
    for (const auto& [number, line] : ReadSourceLines(path)) {
        QStringList fields = line.split(u'|');
        for (QString& field : fields)
            field = field.trimmed();
        languages.push_back({fields.takeFirst(), fields});
    }
    if (languages.empty())
        Fail(path, "no language");
    for (const Language& language : languages) {
        if (language.names.size() != static_cast<qsizetype>(languages.size()) || language.names.contains(""))
            Fail(path, "language " + language.code + " needs one name in each language");
    }
    return languages;
}

TextTable ReadTexts(const QString& path) {
    static const QRegularExpression first(QStringLiteral("^(\\d+)\\s+(\\w+)\\s+(.*)$"));
    static const QRegularExpression more(QStringLiteral("^\\s+(\\w+)\\s+(.*)$"));
    TextTable texts;
    int current = -1;
    for (const auto& [lineNumber, line] : ReadSourceLines(path)) {
        const QString where = path + ":" + QString::number(lineNumber);
        QString code;
        QString text;
        if (const auto match = first.match(line); match.hasMatch()) {
            const int number = match.captured(1).toInt();
            if (number <= current)
                Fail(where, "text numbers must ascend");
            current = number;
            code = match.captured(2);
            text = match.captured(3).trimmed();
        } else if (const auto further = more.match(line); further.hasMatch() && current >= 0) {
            code = further.captured(1);
            text = further.captured(2).trimmed();
        } else {
            Fail(where, "expected a number, a language code and a text");
        }
        if (text.isEmpty())
            Fail(where, "empty text");
        if (!texts[current].emplace(code, text).second)
            Fail(where, "language " + code + " given twice");
    }
    return texts;
}

// forms.txt: a line "[window]" starts a window; each line after it is
// "Component.Property | text in language 1 | text in language 2 | ...".
FormTable ReadForms(const QString& path, std::size_t languageCount) {
    FormTable forms;
    for (const auto& [lineNumber, line] : ReadSourceLines(path)) {
        const QString where = path + ":" + QString::number(lineNumber);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            forms.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        if (forms.empty())
            Fail(where, "a line before the first [window]");
        QStringList fields = line.split(u'|');
        for (QString& field : fields)
            field = field.trimmed();
        FormLine entry{fields.takeFirst(), fields};
        if (entry.name.isEmpty() || entry.name.contains(u'='))
            Fail(where, "expected Component.Property");
        if (entry.texts.size() != static_cast<qsizetype>(languageCount) || entry.texts.contains(QString()))
            Fail(where, "needs one text in each language");
        forms.back().second.push_back(entry);
    }
    return forms;
}

// Every text in every language, with the same arguments.
void CheckComplete(const TextTable& texts, const std::vector<Language>& languages, const QString& path) {
    for (const auto& [number, byLanguage] : texts) {
        const QString where = path + ": text " + QString::number(number);
        if (byLanguage.size() != languages.size())
            Fail(where, "needs exactly the languages of the language list");
        const qsizetype arguments = byLanguage.begin()->second.count(QStringLiteral("%s"));
        for (const Language& language : languages) {
            const auto text = byLanguage.find(language.code);
            if (text == byLanguage.end())
                Fail(where, "has no text in " + language.code);
            if (text->second.count(QStringLiteral("%s")) != arguments)
                Fail(where, "has another number of arguments in " + language.code);
        }
    }
}

QString KeyOfText(int number) {
    return QStringLiteral("con_str%1").arg(number, 3, 10, QChar(u'0'));
}

QString LanguageIni(const TextTable& texts, const std::vector<Language>& languages) {
    QString out;
    for (std::size_t i = 0; i < languages.size(); ++i) {
        out += QStringLiteral("[%1]\r\n").arg(i + 1);
        for (const auto& [number, byLanguage] : texts)
            out += KeyOfText(number) + u'=' + byLanguage.at(languages[i].code) + QStringLiteral("\r\n");
    }
    return out;
}

QString LanguageSil(const std::vector<Language>& languages, const FormTable& forms) {
    QString out;
    for (std::size_t written = 0; written < languages.size(); ++written) {
        out += written == 0 ? QStringLiteral("[Language names]\r\n")
                            : QStringLiteral("[Language names_%1]\r\n").arg(written);
        for (std::size_t i = 0; i < languages.size(); ++i)
            out += QStringLiteral("Language_%1=").arg(i + 1) + languages[i].names[written] +
                   QStringLiteral("\r\n");
    }
    for (std::size_t language = 0; language < languages.size(); ++language)
        for (const auto& [form, lines] : forms) {
            out += QStringLiteral("[%1_%2]\r\n").arg(language).arg(form);
            for (const FormLine& line : lines)
                out += line.name + u'=' + line.texts[qsizetype(language)] + QStringLiteral("\r\n");
        }
    return out;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail(path, "cannot be written");
}

QByteArray Utf16WithBom(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s languages.txt texts.txt forms.txt Language.ini Language.sil\n",
                     argv[0]);
        return 2;
    }
    try {
        const std::vector<Language> languages = ReadLanguages(QString::fromLocal8Bit(argv[1]));
        const QString textsPath = QString::fromLocal8Bit(argv[2]);
        const TextTable texts = ReadTexts(textsPath);
        CheckComplete(texts, languages, textsPath);
        const FormTable forms = ReadForms(QString::fromLocal8Bit(argv[3]), languages.size());
        WriteFile(QString::fromLocal8Bit(argv[4]), Utf16WithBom(LanguageIni(texts, languages)));
        WriteFile(QString::fromLocal8Bit(argv[5]), Utf16WithBom(LanguageSil(languages, forms)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
