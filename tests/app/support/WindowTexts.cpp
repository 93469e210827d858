#include "app/support/WindowTexts.h"

#include "widgets/TextTabStrip.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace apptest {

namespace {

// Whether an object belongs to the window itself, not to a dialog it owns (a
// menu is a window of its own, but the window's).
bool OnWindow(const QObject* object, const QWidget& window) {
    for (const QObject* o = object; o && o != &window; o = o->parent())
        if (const auto* widget = qobject_cast<const QWidget*>(o);
            widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget))
            return false;
    return true;
}

bool HasLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// Collects the texts, naming the unnamed objects by their class and the order
// they were met in, which is the same each time a window is made.
class TextCollector {
public:
    explicit TextCollector(QWidget& window) : window_(window) {}

    template <typename T> QList<T*> on() const {
        QList<T*> found;
        for (T* object : window_.findChildren<T*>())
            if (OnWindow(object, window_))
                found << object;
        return found;
    }

    void add(const QObject* object, const QString& property, const QString& text) {
        if (!HasLetter(text))
            return;
        QString name = object->objectName();
        if (name.isEmpty())
            name = QStringLiteral("unnamed %1 %2")
                       .arg(QLatin1String(object->metaObject()->className()))
                       .arg(++unnamed_[object->metaObject()->className()]);
        texts_[name + property] = text;
    }

    std::map<QString, QString> texts() const { return texts_; }

private:
    QWidget& window_;
    std::map<QString, QString> texts_;
    std::map<QString, int> unnamed_;
};

void AddActions(TextCollector& texts) {
    for (QAction* action : texts.on<QAction>()) {
        // Actions Qt makes for itself (a menu's own, a tool bar's handle)
        // carry no name and show texts given elsewhere.
        if (action->isSeparator() || action->menu() || action->objectName().isEmpty())
            continue;
        texts.add(action, QStringLiteral(".Caption"), action->text());
        if (action->toolTip() != QString(action->text()).remove(u'&'))
            texts.add(action, QStringLiteral(".Hint"), action->toolTip());
    }
}

void AddGridHeadings(TextCollector& texts) {
    for (QTableView* grid : texts.on<QTableView>()) {
        const QAbstractItemModel* model = grid->model();
        if (!model || grid->horizontalHeader()->isHidden())
            continue;
        for (int column = 0; column < model->columnCount(); ++column)
            if (!grid->isColumnHidden(column))
                texts.add(grid, QStringLiteral(".COL[%1]").arg(column + 1),
                          model->headerData(column, Qt::Horizontal).toString());
    }
}

// The tabs of a bar or strip that is not a tab widget's own, one by one
// ("name.Tabs[n]").
void AddTabs(TextCollector& texts, const QObject* owner, const QStringList& tabs) {
    for (int i = 0; i < tabs.size(); ++i)
        texts.add(owner, QStringLiteral(".Tabs[%1]").arg(i + 1), tabs[i]);
}

void AddTabStrips(TextCollector& texts) {
    for (QTabBar* bar : texts.on<QTabBar>()) {
        if (qobject_cast<QTabWidget*>(bar->parent()))
            continue;
        QStringList tabs;
        for (int i = 0; i < bar->count(); ++i)
            tabs << bar->tabText(i);
        AddTabs(texts, bar, tabs);
    }
    for (TextTabStrip* strip : texts.on<TextTabStrip>())
        AddTabs(texts, strip, strip->tabs());
}

} // namespace

std::map<QString, QString> VisibleTexts(QWidget& window) {
    TextCollector texts(window);
    for (QLabel* label : texts.on<QLabel>())
        texts.add(label, QStringLiteral(".Caption"), label->text());
    AddActions(texts);
    for (QMenu* menu : texts.on<QMenu>())
        texts.add(menu, QStringLiteral(".Caption"), menu->title());
    for (QWidget* widget : texts.on<QWidget>())
        if (!qobject_cast<QMenu*>(widget))
            texts.add(widget, QStringLiteral(".Hint"), widget->toolTip());
    // A tool button shows its action's text, listed with the action.
    for (QAbstractButton* button : texts.on<QAbstractButton>())
        if (const auto* tool = qobject_cast<QToolButton*>(button); !tool || !tool->defaultAction())
            texts.add(button, QStringLiteral(".Caption"), button->text());
    for (QGroupBox* group : texts.on<QGroupBox>())
        texts.add(group, QStringLiteral(".Caption"), group->title());
    for (QTabWidget* tabs : texts.on<QTabWidget>())
        for (int i = 0; i < tabs->count(); ++i)
            texts.add(tabs->widget(i), QStringLiteral(".Caption"), tabs->tabText(i));
    AddTabStrips(texts);
    AddGridHeadings(texts);
    return texts.texts();
}

QStringList UntranslatedTexts(app::TextPort& texts, const std::function<std::unique_ptr<QWidget>()>& make,
                              const QStringList& kept) {
    // The texts of the window in the current language, its title among them.
    const auto textsOf = [&make](std::unique_ptr<QWidget>& window) {
        window = make();
        std::map<QString, QString> shown = VisibleTexts(*window);
        if (HasLetter(window->windowTitle()))
            shown[QStringLiteral("Caption")] = window->windowTitle();
        return shown;
    };
    const int current = texts.currentLanguage();
    std::unique_ptr<QWidget> window;
    texts.setCurrentLanguage(1);
    const std::map<QString, QString> first = textsOf(window);
    QStringList untranslated;
    for (int language = 2; language <= texts.languageCount(); ++language) {
        texts.setCurrentLanguage(language);
        for (const auto& [name, text] : textsOf(window))
            if (first.count(name) && first.at(name) == text && !kept.contains(name))
                untranslated << window->objectName() + u'.' + name + QStringLiteral(" \"") + text + u'"';
    }
    texts.setCurrentLanguage(current);
    return untranslated;
}

} // namespace apptest
