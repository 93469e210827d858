#pragma once

#include "widgets/DeviceTabModel.h"

#include <QColor>
#include <QWidget>

#include <vector>

class QLineEdit;

// The device pages of a remote side by side, one column per page: a title, a code
// row and two information rows (brand and model). An editable strip holds a small
// edit box per page in which the user types the page's code, and paints the active
// page yellow; a read-only strip paints the codes as text and has no active page.
// Every text comes from the owner.
class DeviceTabStrip : public QWidget {
    Q_OBJECT

public:
    explicit DeviceTabStrip(QWidget* parent = nullptr);

    // Takes effect at the next setTabCount.
    void setReadOnly(bool readOnly) { model_.SetReadOnly(readOnly); }
    bool isReadOnly() const { return model_.ReadOnly(); }

    // Replaces the pages: all texts are cleared, and an editable strip gets a new
    // edit box per page. The active page is left as it is.
    void setTabCount(int count);
    int tabCount() const { return model_.PageCount(); }

    // -1 when no page is active.
    int tabActive() const { return model_.Active(); }
    void setTabActive(int value);

    // The operations taking a page index ignore an index outside the pages.
    void setTitle(int index, const QString& text);
    void setInfoText(int index, const QString& text);
    void setInfoText2(int index, const QString& text);
    void setInfoTexts(const QString& info1, const QString& info2, int index);
    // Puts a code into a page without raising codeChanged.
    void setCode(int index, const QString& code);
    void setTabTexts(const QString& code, const QString& info1, const QString& info2, int index);
    // Editable strips only: the colour of the page's code.
    void setCodeColor(int index, const QColor& color);

    QString title(int index) const;
    QString code(int index) const;
    QString infoText(int index) const;
    QString infoText2(int index) const;
    // The page's edit box; nullptr for a read-only strip or an index outside the pages.
    QLineEdit* codeEdit(int index) const;

    // Where the page's column lies in the strip; empty for an index outside the pages.
    QRect pageRect(int index) const;

    QSize sizeHint() const override;
    // Every page shows whole: a strip narrower than its pages would cut them off.
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The text of an edit box changed by the user (never by setCode): the text of the
    // active page's edit box and the active page.
    void codeChanged(const QString& value, int currentPage);
    // After every accepted setTabActive.
    void pageChanged();
    // An edit box was pressed or double-clicked with the mouse.
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeEdits();
    QLineEdit* createEdit(int index);
    void colourEdits();
    void editTextChanged();
    int editIndex(QObject* object) const;

    DeviceTabModel model_;
    std::vector<QLineEdit*> edits_;
    bool updating_ = false;
};
