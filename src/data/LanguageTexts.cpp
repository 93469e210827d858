#include "data/LanguageTexts.h"

#include "data/AppGlobals.h"
#include "data/PlainToolTip.h"
#include "ircode/TextFields.h"
#include "platform/IniFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

#include <algorithm>
#include <optional>

std::atomic<std::uint8_t> CurLanguage{1};

// --- Message texts ---

MessageTextFile::MessageTextFile(std::function<QString()> path) : path_(std::move(path)) {}

MessageTextFile::~MessageTextFile() = default;

const platform::IniFile* MessageTextFile::file() const {
    if (const platform::IniFile* loaded = loaded_.load(std::memory_order_acquire))
        return loaded;
    // The first callers may come from several threads: one loads, the others wait for
    // it. Once published the file is only read.
    const std::lock_guard lock(loadMutex_);
    if (const platform::IniFile* loaded = loaded_.load(std::memory_order_relaxed))
        return loaded;
    const QString path = path_();
    if (!QFileInfo(path).isFile())
        return nullptr;
    file_ = std::make_unique<const platform::IniFile>(path);
    loaded_.store(file_.get(), std::memory_order_release);
    return file_.get();
}

QString MessageTextFile::Text(int id, int language) const {
    const platform::IniFile* ini = file();
    if (!ini)
        return MissingFileText;
    const QString key = QStringLiteral("con_str%1").arg(id, 3, 10, QLatin1Char('0'));
    QString text = ini->readString(QString::number(language), key);
    if (text.trimmed().isEmpty() && language != 1)
        text = ini->readString(u"1", key);
    return text;
}

// --- Form lines ---

namespace {

bool sameName(const QString& a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<int> readInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The number between the first "[" and the first "]" of a piece such as "COL[3]".
std::optional<int> bracketedNumber(const QString& piece) {
    const qsizetype open = piece.indexOf(u'[');
    const qsizetype close = piece.indexOf(u']');
    if (open < 0 || close <= open + 1)
        return std::nullopt;
    const std::optional<int> number = readInteger(piece.mid(open + 1, close - open - 1));
    return number && *number >= 0 ? number : std::nullopt;
}

} // namespace

FormTranslationLine FormTranslationLine::Parse(const QString& name, const QString& value) {
    FormTranslationLine line;
    line.value = value;
    QStringList pieces;
    SplitStr(name, u'.', pieces);
    if (pieces.size() == 1) {
        line.kind = Kind::FormProperty;
        line.property = pieces[0];
    } else if (pieces.size() == 2 && sameName(pieces[0], u"FONT")) {
        if (sameName(pieces[1], u"NAME")) {
            line.kind = Kind::FontName;
        } else if (sameName(pieces[1], u"SIZE")) {
            if (const std::optional<int> size = readInteger(value)) {
                line.kind = Kind::FontSize;
                line.number = *size;
            }
        }
    } else if (pieces.size() == 2) {
        line.kind = Kind::ComponentProperty;
        line.component = pieces[0];
        line.property = pieces[1];
    } else if (pieces.size() == 3 && pieces[1].toUpper().contains(u"COL")) {
        if (const std::optional<int> column = bracketedNumber(pieces[1])) {
            line.kind = Kind::GridHeading;
            line.component = pieces[0];
            line.number = *column;
        }
    }
    return line;
}

// --- Applying lines to Qt widgets ---

namespace {

// The property that marks a widget with the form whose section translates it.
constexpr char kFormProperty[] = "translatedForm";

// The tab widget that shows `page` as one of its tabs, or null.
QTabWidget* tabWidgetOf(QWidget* page) {
    QWidget* stack = page->parentWidget();
    if (!qobject_cast<QStackedWidget*>(stack) || !stack->parentWidget())
        return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

void setCaption(QObject* target, const QString& value) {
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setText(value);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget)
        return;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // The language file's text is shown as it stands, markup included.
        label->setTextFormat(Qt::PlainText);
        label->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(value);
    else if (auto* menu = qobject_cast<QMenu*>(widget))
        menu->setTitle(value);
    else if (QTabWidget* tabs = tabWidgetOf(widget))
        tabs->setTabText(tabs->indexOf(widget), value);
    else if (widget->isWindow())
        widget->setWindowTitle(value);
}

void setText(QObject* target, const QString& value) {
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->setText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->isEditable())
        combo->setEditText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
        plain->setPlainText(value);
    else if (auto* rich = qobject_cast<QTextEdit*>(target))
        rich->setPlainText(value);
}

// A comma-separated list replaces the items of a list widget or combo box, keeping
// the current position.
void setItems(QObject* target, const QString& value) {
    QStringList items;
    SplitStr(value, u',', items);
    if (auto* list = qobject_cast<QListWidget*>(target)) {
        const int row = list->currentRow();
        list->clear();
        list->addItems(items);
        list->setCurrentRow(row < list->count() ? row : -1);
    } else if (auto* combo = qobject_cast<QComboBox*>(target)) {
        const int index = combo->currentIndex();
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(index < combo->count() ? index : -1);
    }
}

// A comma-separated list gives a tab bar's tabs their texts in order; tabs are added
// or taken from the end to match, so the current tab stays where it is.
void setTabs(QObject* target, const QString& value) {
    auto* bar = qobject_cast<QTabBar*>(target);
    if (!bar)
        return;
    QStringList tabs;
    SplitStr(value, u',', tabs);
    while (bar->count() > tabs.size())
        bar->removeTab(bar->count() - 1);
    for (int tab = 0; tab < tabs.size(); ++tab)
        if (tab < bar->count())
            bar->setTabText(tab, tabs[tab]);
        else
            bar->addTab(tabs[tab]);
}

void setLines(QObject* target, const QString& value) {
    QStringList lines;
    SplitStr(value, u',', lines);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
        plain->setPlainText(lines.join(u'\n'));
    else if (auto* rich = qobject_cast<QTextEdit*>(target))
        rich->setPlainText(lines.join(u'\n'));
}

// A text property that a widget class of the program publishes under a
// capitalised name, as the waveform view's Title. Qt's own properties (object
// names, style sheets) start in lower case and are no texts of a form.
void setPublishedText(QObject* target, const QString& property, const QString& value) {
    if (!qobject_cast<QWidget*>(target) || property.isEmpty() || !property[0].isUpper())
        return;
    const QMetaObject* meta = target->metaObject();
    const int at = meta->indexOfProperty(property.toUtf8().constData());
    if (at >= 0 && meta->property(at).metaType() == QMetaType::fromType<QString>())
        meta->property(at).write(target, value);
}

void setGeometryPart(QWidget* widget, const QString& property, int value) {
    if (sameName(property, u"Left"))
        widget->move(value, widget->y());
    else if (sameName(property, u"Top"))
        widget->move(widget->x(), value);
    else if (sameName(property, u"Width") || sameName(property, u"ClientWidth"))
        widget->resize(value, widget->height());
    else if (sameName(property, u"Height") || sameName(property, u"ClientHeight"))
        widget->resize(widget->width(), value);
}

bool isGeometryProperty(const QString& property) {
    for (const QStringView name : {u"Left", u"Top", u"Width", u"Height", u"ClientWidth", u"ClientHeight"})
        if (sameName(property, name))
            return true;
    return false;
}

// The form an object was marked with; invalid when it carries no mark. The mark is
// a dynamic property, so only those are asked: QObject::property looks the name up
// among every declared property of the class first, which over the thousands of
// objects of a window cost more than the rest of its translation.
QVariant formMark(const QObject* object) {
    return object->dynamicPropertyNames().contains(kFormProperty) ? object->property(kFormProperty)
                                                                  : QVariant();
}

// The form whose section translates a widget: the one it was marked with, else the
// widget's own name.
QString formOf(const QObject* widget) {
    const QVariant form = formMark(widget);
    return form.isValid() ? form.toString() : widget->objectName();
}

// The objects under `parent` that belong to `form`, in the order of creation: a form
// shown inside it (a search embedded in a panel) and a part of another form docked
// in it keep theirs, as their own sections translate them.
void collectFormObjects(const QObject* parent, const QString& form, QList<QObject*>& objects) {
    for (QObject* child : parent->children()) {
        const QVariant mark = formMark(child);
        if (mark.isValid() && mark.toString() != form)
            continue;
        objects.append(child);
        collectFormObjects(child, form, objects);
    }
}

QList<QObject*> formObjects(const QWidget* form) {
    QList<QObject*> objects;
    collectFormObjects(form, formOf(form), objects);
    return objects;
}

// The objects of a form by name, compared without regard to case as component
// names always were: the first object of each name in the order of creation.
// Made once for all the lines of a section, as a window has thousands of objects.
class FormComponents {
public:
    explicit FormComponents(QWidget* form) {
        for (QObject* object : formObjects(form)) {
            const QString name = object->objectName().toCaseFolded();
            if (!byName_.contains(name))
                byName_.insert(name, object);
        }
    }

    // Null when no object has the name, or when it is gone.
    QObject* find(const QString& name) const {
        const auto it = byName_.constFind(name.toCaseFolded());
        return it == byName_.cend() ? nullptr : it->data();
    }

private:
    QHash<QString, QPointer<QObject>> byName_;
};

void setFontName(QWidget* form, const QString& family) {
    // Every widget gets the family explicitly, header views included, so that widgets
    // with a font of their own change too.
    QList<QWidget*> widgets{form};
    for (QObject* object : formObjects(form))
        if (auto* widget = qobject_cast<QWidget*>(object))
            widgets.append(widget);
    for (QWidget* widget : widgets) {
        QFont font = widget->font();
        font.setFamily(family);
        widget->setFont(font);
    }
}

void setGridHeading(QObject* target, int column, const QString& heading) {
    auto* grid = qobject_cast<QTableView*>(target);
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    // Columns are numbered from 1, as the grids of the program number them.
    if (!model || column < 1 || column > model->columnCount())
        return;
    model->setHeaderData(column - 1, Qt::Horizontal, heading);
}

} // namespace

void ApplyFormProperty(QObject* target, const QString& property, const QString& value) {
    if (!target)
        return;
    if (sameName(property, u"Caption")) {
        setCaption(target, value);
    } else if (sameName(property, u"Hint")) {
        if (auto* action = qobject_cast<QAction*>(target))
            action->setToolTip(PlainToolTip(value));
        else if (auto* widget = qobject_cast<QWidget*>(target))
            widget->setToolTip(PlainToolTip(value));
    } else if (sameName(property, u"Text")) {
        setText(target, value);
    } else if (sameName(property, u"Items")) {
        setItems(target, value);
    } else if (sameName(property, u"Tabs")) {
        setTabs(target, value);
    } else if (sameName(property, u"Lines")) {
        setLines(target, value);
    } else if (isGeometryProperty(property)) {
        auto* widget = qobject_cast<QWidget*>(target);
        const std::optional<int> number = readInteger(value);
        if (widget && number)
            setGeometryPart(widget, property, *number);
    } else {
        setPublishedText(target, property, value);
    }
}

namespace {

void applyLine(QWidget* form, const FormTranslationLine& line, const FormComponents* components) {
    const auto component = [&] {
        return components ? components->find(line.component) : FormComponents(form).find(line.component);
    };
    switch (line.kind) {
    case FormTranslationLine::Kind::None:
        break;
    case FormTranslationLine::Kind::FormProperty:
        ApplyFormProperty(form, line.property, line.value);
        break;
    case FormTranslationLine::Kind::FontName:
        setFontName(form, line.value);
        break;
    case FormTranslationLine::Kind::FontSize:
        if (line.number > 0) {
            QFont font = form->font();
            font.setPointSize(line.number);
            form->setFont(font);
        }
        break;
    case FormTranslationLine::Kind::ComponentProperty:
        ApplyFormProperty(component(), line.property, line.value);
        break;
    case FormTranslationLine::Kind::GridHeading:
        setGridHeading(component(), line.number, line.value);
        break;
    }
}

} // namespace

void ApplyFormTextLine(QWidget* form, const FormTranslationLine& line) {
    applyLine(form, line, nullptr);
}

// --- FormTranslationFile ---

namespace {

// The file "Language.sil" at `path` as last parsed: every window's translation and
// the language names read it, and it is parsed again only when its bytes changed.
std::shared_ptr<const platform::IniFile> ParsedSilFile(const QString& path) {
    static std::mutex mutex;
    static QString parsedPath;
    static QByteArray parsedBytes;
    static std::shared_ptr<const platform::IniFile> parsed;
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const std::lock_guard lock(mutex);
    if (!parsed || path != parsedPath || bytes != parsedBytes) {
        parsed = std::make_shared<const platform::IniFile>(path);
        parsedPath = path;
        parsedBytes = bytes;
    }
    return parsed;
}

} // namespace

FormTranslationFile::FormTranslationFile(QWidget* owner, QString appPath)
    : owner_(owner), appPath_(std::move(appPath)) {}

QString FormTranslationFile::filePath() const {
    return AppFilePath(appPath_, u"Data\\Language.sil");
}

QStringList FormTranslationFile::readNames(const QString& section) const {
    QStringList names;
    const QString path = filePath();
    if (!QFileInfo(path).isFile())
        return names;
    const std::shared_ptr<const platform::IniFile> sil = ParsedSilFile(path);
    for (int i = 1;; ++i) {
        const QString name = sil->readString(section, QStringLiteral("Language_%1").arg(i));
        if (name.isEmpty())
            return names;
        names.append(name);
    }
}

void FormTranslationFile::LoadNames() {
    names_ = readNames(QStringLiteral("Language names"));
}

void FormTranslationFile::LoadNamesFor(int index) {
    if (index != 0)
        names_ = readNames(QStringLiteral("Language names_%1").arg(index));
    if (index == 0 || names_.isEmpty())
        LoadNames();
}

void FormTranslationFile::SetLanguage(int index) {
    if (index == languageIndex_)
        return;
    languageIndex_ = index;
    Apply();
}

void FormTranslationFile::Apply() {
    const QString path = filePath();
    if (!owner_ || !QFileInfo(path).isFile())
        return;
    const QString section = QString::number(languageIndex_) + u'_' + formOf(owner_);
    const auto lines = ParsedSilFile(path)->readSectionValues(section);
    if (lines.isEmpty())
        return;
    const FormComponents components(owner_);
    for (const auto& [name, value] : lines)
        if (!name.isEmpty() && !value.isEmpty())
            applyLine(owner_, FormTranslationLine::Parse(name, value), &components);
}

void FormTranslationFile::ApplyOne(const QString& name, const QString& value) {
    if (owner_)
        ApplyFormTextLine(owner_, FormTranslationLine::Parse(name, value));
}

// --- The program's language files ---

QString LangText(int id) {
    // Kept until the program ends, as the texts are asked for from any thread.
    static const MessageTextFile texts([] { return AppFilePath(u"data\\Language.ini"); });
    return texts.Text(id, CurLanguage.load());
}

QString FillTextArgs(QString text, std::initializer_list<QString> args) {
    qsizetype from = 0;
    for (const QString& arg : args) {
        const qsizetype at = text.indexOf(u"%s", from);
        if (at < 0)
            break;
        text.replace(at, 2, arg);
        from = at + arg.size();
    }
    return text;
}

int LanguageCount() {
    FormTranslationFile lang(nullptr, AppPath);
    lang.LoadNames();
    return static_cast<int>(lang.Names().size());
}

void FillLanguageNames(QStringList& strings) {
    FormTranslationFile lang(nullptr, AppPath);
    lang.LoadNamesFor(CurLanguage.load() - 1);
    strings = lang.Names();
}

void SetFormOfPart(QWidget* part, const QString& form) {
    part->setProperty(kFormProperty, form);
}

void LocalizeForm(QWidget* form) {
    // Marked as a form, the windows around it pass it over.
    if (!form->property(kFormProperty).isValid())
        form->setProperty(kFormProperty, form->objectName());
    FormTranslationFile lang(form, AppPath);
    lang.SetLanguage(std::max(CurLanguage.load() - 1, 0));
}
